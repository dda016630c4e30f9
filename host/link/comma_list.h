// The module's comma lists read back into their items ("812,495" or "\"A, B\" C"): items are
// separated by commas or blanks; an item in double quotes may hold both, with its own quotes
// doubled; a comma that ends the text adds one empty item.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pt::host {

// Bytes at or below the blank are skipped around items; a quote never closed runs to the end.
std::vector<std::string> SplitCommaList(std::string_view text);

}  // namespace pt::host
