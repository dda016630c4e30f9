/*
 * Writes and reads comma lists, with quoting as the link between the two: NeedsQuotes covers the
 * bytes that SplitCommaList would take as a separator or an opening quote. The reader moves one
 * position through the text, and ReadQuoted advances that same position.
 */
#include "support/comma_list.h"

#include "support/cp1251.h"

namespace pt {
namespace {

inline bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

bool NeedsQuotes(std::string_view item) {
  for (char c : item) {
    if (IsBlankOrControl(c) || c == ',' || c == '"') return true;
  }
  return false;
}

void AppendQuoted(std::string& out, std::string_view item) {
  out.push_back('"');
  for (char c : item) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// Reads the quoted item that starts at text[pos] (a double quote); leaves pos after its closing
// quote, or at the end of the text when the quote is never closed.
std::string ReadQuoted(std::string_view text, std::size_t& pos) {
  std::string item;
  ++pos;
  while (pos < text.size()) {
    const std::size_t quote = text.find('"', pos);
    if (quote == std::string_view::npos) break;
    item.append(text.substr(pos, quote - pos));
    pos = quote + 1;
    // Two quotes in a row are one quote of the item: "a""b" is read as a"b. A single one closes
    // it.
    if (pos < text.size() && text[pos] == '"') {
      item.push_back('"');
      ++pos;
    } else {
      return item;
    }
  }
  item.append(text.substr(pos));
  pos = text.size();
  return item;
}

}  // namespace

std::string JoinCommaList(const std::vector<std::string>& items) {
  // Written as nothing, this list would read back as having no items.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  // Room for the commas and two quotes per item. Doubled quotes are not counted, so the string may
  // still grow.
  std::size_t size = items.empty() ? 0 : items.size() - 1;
  for (const std::string& item : items) size += item.size() + 2;
  std::string out;
  out.reserve(size);
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out.push_back(',');
    if (NeedsQuotes(items[i])) {
      AppendQuoted(out, items[i]);
    } else {
      out.append(items[i]);
    }
  }
  return out;
}

std::vector<std::string> SplitCommaList(std::string_view text) {
  std::vector<std::string> items;
  std::size_t pos = 0;
  const std::size_t end = text.size();
  while (pos < end && IsBlankOrControl(text[pos])) ++pos;
  while (pos < end) {
    if (text[pos] == '"') {
      items.push_back(ReadQuoted(text, pos));
    } else {
      // The item is empty when a comma stands here, so a,,b gives a, an empty item and b. The
      // comma is then skipped below, which keeps the loop moving.
      const std::size_t start = pos;
      while (pos < end && !IsBlankOrControl(text[pos]) && text[pos] != ',') ++pos;
      items.emplace_back(text.substr(start, pos - start));
    }
    while (pos < end && IsBlankOrControl(text[pos])) ++pos;
    if (pos < end && text[pos] == ',') {
      // The loop ends after this comma, so the empty item behind it is added here: "a," gives two
      // items.
      if (pos + 1 == end) items.emplace_back();
      ++pos;
      while (pos < end && IsBlankOrControl(text[pos])) ++pos;
    }
  }
  return items;
}

int FindInCommaList(const std::vector<std::string>& items, std::string_view item) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (SameText(items[i], item)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace pt
