// Comma lists: several items kept as one text. Writing joins the items with commas and quotes an
// item that holds a blank, a control character, a comma or a double quote; reading also takes
// blanks as separators. Items are Windows-1251 texts; finding one ignores letter case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pt {

// Items joined with commas. An item holding a byte at or below the blank, a comma or a double
// quote is written in double quotes with its quotes doubled; an empty item is written as nothing,
// except that a list of one empty item is written as two double quotes. No items: empty text.
std::string JoinCommaList(const std::vector<std::string>& items);

// Reads a comma list. Bytes at or below the blank are skipped at the start and after every item.
// An item that begins with a double quote runs to the closing quote (two quotes inside stand for
// one; a quote never closed runs to the end of the text); any other item runs to the next comma,
// blank or control byte. A comma that is the last byte of the text adds one empty item. An empty
// or blank text has no items.
std::vector<std::string> SplitCommaList(std::string_view text);

// Zero-based index of the first item equal to the text ignoring letter case, or -1.
int FindInCommaList(const std::vector<std::string>& items, std::string_view item);

}  // namespace pt
