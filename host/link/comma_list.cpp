/*
 * Cuts a text into items in one pass from left to right, with helpers that move a shared position
 * forward.
 */
#include "link/comma_list.h"

namespace pt::host {
namespace {

// Without the unsigned cast, letters from 0x80 up would be negative where char is signed and count
// as blanks.
bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

void SkipBlanks(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
}

// The quoted item at text[pos] (its opening quote); pos ends after the closing quote.
std::string ReadQuoted(std::string_view text, std::size_t& pos) {
  std::string item;
  for (++pos; pos < text.size(); ++pos) {
    if (text[pos] == '"') {
      // A lone quote closes the item, while "a""b" gives a"b.
      if (pos + 1 >= text.size() || text[pos + 1] != '"') {
        ++pos;
        break;
      }
      ++pos;  // a doubled quote stands for one
    }
    item.push_back(text[pos]);
  }
  return item;
}

}  // namespace

std::vector<std::string> SplitCommaList(std::string_view text) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  SkipBlanks(text, pos);
  while (pos < text.size()) {
    if (text[pos] == '"') {
      items.push_back(ReadQuoted(text, pos));
    } else {
      const std::size_t start = pos;
      while (pos < text.size() && !IsBlank(text[pos]) && text[pos] != ',') ++pos;
      items.emplace_back(text.substr(start, pos - start));
    }
    SkipBlanks(text, pos);
    if (pos < text.size() && text[pos] == ',') {
      // Only a comma in the very last byte adds the empty item: "812," gives two items, "812, "
      // one.
      if (++pos == text.size()) items.emplace_back();
      SkipBlanks(text, pos);
    }
  }
  return items;
}

}  // namespace pt::host
