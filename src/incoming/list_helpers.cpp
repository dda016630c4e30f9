/*
 * Picks items from comma lists and compares, joins and thins them out. The functions share no
 * state, and a position outside the list gives an empty string.
 */
#include "incoming/list_helpers.h"

#include <vector>

#include "support/comma_list.h"
#include "support/cp1251.h"

namespace pt {

std::string GetListItem(std::string_view list, int index) {
  if (index < 0) return {};
  std::vector<std::string> items = SplitCommaList(TrimView(list));
  if (static_cast<size_t>(index) >= items.size()) return {};
  return Trim(items[static_cast<size_t>(index)]);
}

std::string ListDifference(std::string_view oldList, std::string_view newList) {
  std::vector<std::string> old = SplitCommaList(oldList);
  std::vector<std::string> added;
  for (std::string& item : SplitCommaList(newList)) {
    // Items are checked against the old list only, so one that is new and listed twice is returned
    // twice.
    if (FindInCommaList(old, item) < 0) added.push_back(std::move(item));
  }
  return JoinCommaList(added);
}

std::string JoinLists(std::string_view first, std::string_view second) {
  if (second.empty()) return std::string(first);
  if (first.empty()) return std::string(second);
  std::string joined(first);
  joined += ',';
  joined += second;
  return joined;
}

std::string UniqueList(std::string_view list) {
  std::vector<std::string> items = SplitCommaList(list);
  std::vector<std::string> kept;
  kept.reserve(items.size());
  for (std::string& item : items) {
    if (item.empty() || FindInCommaList(kept, item) < 0) kept.push_back(std::move(item));
  }
  // Nothing was dropped, so the text is returned exactly as given instead of being joined again.
  if (kept.size() == items.size()) return std::string(list);
  return JoinCommaList(kept);
}

}  // namespace pt
