// Helpers on comma lists used by the incoming blank: an item by index, the
// items a new list adds to an old one, two lists joined into one, and a list
// kept as a set.
#pragma once

#include <string>
#include <string_view>

namespace pt {

// The trimmed item at the zero-based index of the trimmed list, or empty
// when the index is outside the list.
std::string GetListItem(std::string_view list, int index);
// The items of `newList`, in order, that `oldList` does not hold (letter case
// ignored), written as a comma list.
std::string ListDifference(std::string_view oldList, std::string_view newList);
// `first` when `second` is empty, `second` when `first` is empty, otherwise
// both joined with a comma.
std::string JoinLists(std::string_view first, std::string_view second);
// The list with every repeated item left out (letter case ignored, the first
// kept); a list without repeats comes back unchanged, byte for byte.
std::string UniqueList(std::string_view list);

}  // namespace pt
