/*
 * Fills plain-text print forms in which a tag such as {\Name,"%05d"} gives both the value to print
 * and the columns it may take. Load reads a file, turns UTF-8 into Windows-1251 and passes it to
 * Parse, which records where each tag stands. Fill then asks the caller for each field's value,
 * formats it, wraps it to the tag's width and writes it over the tag, adding rows below when
 * needed. Columns are counted in bytes, so the one-byte code page keeps the layout aligned. Fields
 * stay in reading order, which Fill depends on.
 */
#include "exchange/print_template.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "link/code_page.h"
#include "link/cp1251_text.h"
#include "link/date_time.h"

namespace pt::host {
namespace {

// Takes CR, LF and CRLF as one break each. Blank lines inside are kept, but a final break adds
// none: "a\r\n\r\nb\n" gives "a", "" and "b", and an empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// True only for well-formed multi-byte sequences with at least one present. Plain ASCII gives
// false, since it reads the same in both encodings and needs no conversion.
bool IsUtf8WithLetters(std::string_view text) {
  bool high = false;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    int extra = c < 0x80             ? 0
                : (c & 0xE0) == 0xC0 ? 1
                : (c & 0xF0) == 0xE0 ? 2
                : (c & 0xF8) == 0xF0 ? 3
                                     : -1;
    // A stray continuation byte or a sequence cut off by the end of the text means this is not
    // UTF-8.
    if (extra < 0 || (extra > 0 && i + extra >= text.size())) return false;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
        return false;
    }
    high |= extra > 0;
    i += extra + 1;
  }
  return high;
}

std::string TwoDigits(int v) {
  char t[8];
  std::snprintf(t, sizeof t, "%02d", v);
  return t;
}

// Replaces upper-case letter groups and copies everything else: MM is the month and NN the
// minutes. For 5 March 2024, "DD.MM.YYYY" gives "05.03.2024". Text in double quotes is copied
// without the quotes, and an unclosed quote runs to the end of the format.
std::string FormatDateTime(double time, const std::string& format) {
  const DateTimeParts p = DecodeDateTime(time);
  std::string out;
  for (size_t i = 0; i < format.size();) {
    auto at = [&](std::string_view letters) {
      return format.compare(i, letters.size(), letters) == 0;
    };
    if (format[i] == '"') {
      const size_t end = format.find('"', i + 1);
      out += format.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? format.size() : end + 1;
    } else if (at("YYYY")) {
      char t[8];
      std::snprintf(t, sizeof t, "%04d", p.year);
      out += t;
      i += 4;
    } else if (at("DD")) {
      out += TwoDigits(p.day), i += 2;
    } else if (at("MM")) {
      out += TwoDigits(p.month), i += 2;
    } else if (at("HH")) {
      out += TwoDigits(p.hour), i += 2;
    } else if (at("NN")) {
      out += TwoDigits(p.minute), i += 2;
    } else if (at("SS")) {
      out += TwoDigits(p.second), i += 2;
    } else {
      out.push_back(format[i++]);
    }
  }
  return out;
}

// The widest a conversion's width or precision may make a value: wider than any printed line; a
// template that asks more gets this much.
constexpr size_t kMaxConversionWidth = 255;

// The flags, width and precision of one conversion ("-05.3" of "%-05.3d"), each number capped
// at kMaxConversionWidth; nothing when they are not in that order.
std::optional<std::string> CappedModifiers(std::string_view given) {
  std::string out;
  size_t i = 0;
  while (i < given.size() && (given[i] == '-' || given[i] == '0')) out.push_back(given[i++]);
  auto number = [&] {
    size_t n = 0;
    bool any = false;
    while (i < given.size() && given[i] >= '0' && given[i] <= '9') {
      // Capping at each digit keeps n from overflowing however many digits follow: "300" goes 3,
      // 30, 255.
      n = std::min(kMaxConversionWidth, n * 10 + static_cast<size_t>(given[i++] - '0'));
      any = true;
    }
    if (any) out += std::to_string(n);
  };
  number();
  if (i < given.size() && given[i] == '.') {
    out.push_back(given[i++]);
    number();
  }
  // Something is left over when the order is wrong, as in "5-", where the flag follows the width.
  if (i != given.size()) return std::nullopt;
  return out;
}

// Prints twice: the first call only measures, the second fills a string of that size, its
// terminator landing on the string's own. The type of `value` must match the conversion letter,
// int32_t for d and const char* for s, because snprintf cannot check it.
template <typename T>
std::string PrintfOne(const std::string& conversion, T value) {
  const int n = std::snprintf(nullptr, 0, conversion.c_str(), value);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, conversion.c_str(), value);
  return out;
}

// One printf conversion of the format applied to `text` (for %s) or `number` (for %d); the rest
// of the format is copied, "%%" gives "%". A conversion whose flags, width and precision are not
// in printf's order is copied as it stands.
std::string FormatOne(const std::string& format, const std::string* text, int32_t number) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out.push_back(format[i]);
      continue;
    }
    size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out.push_back('%');
      i = j;
      continue;
    }
    while (j < format.size() &&
           std::string_view("-0123456789.").find(format[j]) != std::string_view::npos)
      ++j;
    // The format ended before a conversion letter, so the rest is copied as text.
    if (j >= format.size()) {
      out += format.substr(i);
      break;
    }
    const std::string_view given = std::string_view(format).substr(i + 1, j - i - 1);
    const std::optional<std::string> modifiers = CappedModifiers(given);
    if (!modifiers) {
      out += format.substr(i, j - i + 1);
    } else if (format[j] == 'd' && text == nullptr) {
      // The conversion is rebuilt from the checked modifiers, so snprintf sees one conversion and
      // no other part of the template's format. "No %04d" with 7 gives "No 0007".
      out += PrintfOne("%" + *modifiers + "d", number);
    } else if (format[j] == 's' && text != nullptr) {
      out += modifiers->empty() ? *text : PrintfOne("%" + *modifiers + "s", text->c_str());
    } else {
      // The letter does not suit the value or is not supported, so the conversion is printed as
      // written.
      out += format.substr(i, j - i + 1);
    }
    i = j;
  }
  return out;
}

}  // namespace

PrintTemplate PrintTemplate::Parse(std::string_view text) {
  PrintTemplate t;
  t.lines_ = SplitLines(text);
  for (size_t li = 0; li < t.lines_.size(); ++li) {
    const std::string& line = t.lines_[li];
    for (size_t open = line.find("{\\"); open != std::string::npos;
         open = line.find("{\\", open + 1)) {
      // The closing brace: the first "}" outside a quoted format.
      size_t close = std::string::npos;
      // Quotes are tracked so that a brace inside a format, as in {\Name,"<%s}>"}, does not end
      // the tag.
      bool quoted = false;
      for (size_t k = open + 2; k < line.size(); ++k) {
        if (line[k] == '"') quoted = !quoted;
        if (line[k] == '}' && !quoted) {
          close = k;
          break;
        }
      }
      // Without a closing brace the rest of the line stays ordinary text.
      if (close == std::string::npos) break;
      std::string inside = line.substr(open + 2, close - open - 2);
      TemplateField f;
      f.line = li;
      f.column = open;
      // The width spans the whole tag, braces and backslash included: {\Name} is 7 columns wide.
      // Lengthening a tag in the template is thus how a field gets more room.
      f.width = close - open + 1;
      // The first comma separates the name from the format, so further commas belong to the
      // format.
      const size_t comma = inside.find(',');
      f.name = Trim(inside.substr(0, comma));
      if (comma != std::string::npos) {
        std::string format = Trim(inside.substr(comma + 1));
        if (format.size() >= 2 && format.front() == '"' && format.back() == '"') {
          format = format.substr(1, format.size() - 2);
        }
        f.format = format;
      }
      t.fields_.push_back(f);
      open = close;
    }
  }
  return t;
}

// Cuts a text into pieces of at most `width` bytes, dropping the blanks at each break. "aaa bbbb
// cc" at width 5 gives "aaa", "bbbb" and "cc".
std::vector<std::string> PrintTemplate::WrapWords(const std::string& text, size_t width) {
  std::vector<std::string> pieces;
  // A width of zero would never advance `at`, so the loop must not be entered.
  if (width == 0) return pieces;
  size_t at = 0;
  // While more than `width` bytes remain, at + width is a valid index. A blank exactly there
  // counts, so "ab cd" at width 2 breaks into "ab" and "cd" with no word cut.
  while (text.size() - at > width) {
    // The last blank that lets the piece fit ends it; a word longer than the field is cut.
    size_t end = text.rfind(' ', at + width);
    while (end != std::string::npos && end > at && text[end - 1] == ' ') --end;
    // The blank found may lie before `at`, in a piece already taken; that too means the word has
    // to be cut.
    if (end == std::string::npos || end <= at) {
      pieces.push_back(text.substr(at, width));
      at += width;
      continue;
    }
    pieces.push_back(text.substr(at, end - at));
    at = text.find_first_not_of(' ', end);
    // Only blanks were left, and they make no piece of their own.
    if (at == std::string::npos) return pieces;
  }
  pieces.push_back(text.substr(at));
  return pieces;
}

PrintTemplate PrintTemplate::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot read the print template");
  std::ostringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  // Must happen before Parse, which records columns and widths in bytes: a Cyrillic letter takes
  // two in UTF-8 but one in Windows-1251.
  if (IsUtf8WithLetters(text)) text = Utf8ToCp1251(text);
  return Parse(text);
}

std::string PrintTemplate::Format(const TemplateValue& value, const std::string& format) {
  switch (value.kind) {
    case TemplateValue::Kind::kNone:
      return {};
    case TemplateValue::Kind::kText: {
      if (format.empty()) return value.text;
      // A number format given to a text: the text's number, or nothing for an empty text.
      if (format.find('s') == std::string::npos && format.find('d') != std::string::npos) {
        char* end = nullptr;
        const long n = std::strtol(value.text.c_str(), &end, 10);
        // The text has to be a number to its end: "12" under "%05d" gives "00012", while "12a" is
        // returned unchanged.
        if (value.text.empty() || end == nullptr || *end != '\0') return value.text;
        return FormatOne(format, nullptr, static_cast<int32_t>(n));
      }
      return FormatOne(format, &value.text, 0);
    }
    case TemplateValue::Kind::kInt:
      return format.empty() ? std::to_string(value.number)
                            : FormatOne(format, nullptr, value.number);
    case TemplateValue::Kind::kDateTime:
      return FormatDateTime(value.time, format.empty() ? "DD.MM.YYYY HH:NN" : format);
  }
  return {};
}

// Writes each template line with its fields replaced, asking `valueOf` once per field in reading
// order. Lines end in CRLF and lose their trailing blanks.
std::string PrintTemplate::Fill(
    const std::function<TemplateValue(const TemplateField&)>& valueOf) const {
  std::string out;
  size_t next = 0;
  for (size_t li = 0; li < lines_.size(); ++li) {
    // Row 0 is the template line itself, tags included; further rows are added for values that
    // wrap. Fields of one line share these rows, so the tallest value sets their number.
    std::vector<std::string> rows = {lines_[li]};
    // Fields of this line, right to left does not matter: each writes into its own columns.
    for (; next < fields_.size() && fields_[next].line == li; ++next) {
      const TemplateField& f = fields_[next];
      const std::string text = Format(valueOf(f), f.format);
      // The value's own lines, each cut into pieces of the field's width.
      std::vector<std::string> pieces;
      for (const std::string& part : SplitLines(text)) {
        if (part.empty()) {
          pieces.emplace_back();
          continue;
        }
        for (const std::string& piece : WrapWords(part, f.width)) pieces.push_back(piece);
      }
      // An empty value still needs one piece, or its tag would remain on the printed line.
      if (pieces.empty()) pieces.emplace_back();
      for (size_t r = 0; r < pieces.size(); ++r) {
        if (r >= rows.size()) rows.emplace_back();
        std::string& row = rows[r];
        // An added row starts empty and is padded up to the field's end, so that replace has
        // columns to write over.
        if (row.size() < f.column + f.width) row.resize(f.column + f.width, ' ');
        std::string cell = pieces[r];
        // Padding to the full width blanks out what is left of the tag and keeps the text to its
        // right in place. "Ann Marie" in {\Name} prints "Ann", with "Marie" under it in the same
        // column.
        cell.resize(f.width, ' ');
        row.replace(f.column, f.width, cell);
      }
    }
    for (std::string& row : rows) {
      out += TrimRight(row);
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace pt::host
