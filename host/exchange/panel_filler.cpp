/*
 * Fills a panel document's %NAME and %NAME[format] places with values and prepares the result for
 * a browser. Values are put into PanelValues first; FillPanel then scans the document once, looks
 * each name up, has FormatPanelValue turn the value into text and escapes that text for HTML.
 * Everything up to there works on Windows-1251 bytes; PanelForBrowser comes last, because it
 * converts the filled document to UTF-8.
 */
#include "exchange/panel_filler.h"

#include <algorithm>
#include <optional>

#include "exchange/money_text.h"
#include "link/code_page.h"
#include "link/cp1251_text.h"
#include "link/date_format.h"

namespace pt::host {
namespace {

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9');
}

// Changes ASCII letters only, so the key made by Set and the one made by Find agree whatever the
// locale.
std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// Decimals of a number format ("0", "0.000", "#.##"), or -1 when the format is not one.
int NumberFormatDecimals(std::string_view format) {
  // "0" and "#" count alike: "#.##" gives 2 and shows both decimals even when they are zeros.
  const size_t point = format.find('.');
  const std::string_view whole = format.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : format.substr(point + 1);
  if (whole.empty() && fraction.empty()) return -1;
  for (std::string_view part : {whole, fraction}) {
    if (part.find_first_not_of("0#") != std::string_view::npos) return -1;
  }
  // "0." is no number format, while ".00" is one with two decimals.
  if (point != std::string_view::npos && fraction.empty()) return -1;
  return static_cast<int>(fraction.size());
}

// An amount in 1/10000 of the unit with `decimals` places, halves away from zero.
std::string FixedPoint(int64_t amount, int decimals) {
  const bool negative = amount < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  // Amounts hold four decimals, so further places are filled with zeros: 12345 with 6 decimals
  // gives "1.234500".
  const int kept = decimals < 4 ? decimals : 4;
  uint64_t scale = 1;
  for (int i = kept; i < 4; ++i) scale *= 10;
  // With 2 decimals the scale is 100, and 12345 becomes (12345 + 50) / 100 = 123, shown as "1.23".
  magnitude = (magnitude + scale / 2) / scale;  // now in 10^-kept
  uint64_t unit = 1;
  for (int i = 0; i < kept; ++i) unit *= 10;
  std::string text = negative && magnitude != 0 ? "-" : "";
  text += std::to_string(magnitude / unit);
  if (decimals > 0) {
    std::string fraction = std::to_string(magnitude % unit);
    text += '.';
    // The remainder is below 10^kept, so it has at most `kept` digits and the subtraction cannot
    // wrap; 10500 with 2 decimals leaves 5, padded to "05".
    text += std::string(static_cast<size_t>(kept) - fraction.size(), '0') + fraction;
    text += std::string(static_cast<size_t>(decimals - kept), '0');
  }
  return text;
}

std::string OwnForm(const PanelValue& value) {
  switch (value.kind) {
    case PanelValue::Kind::kNone:
      return {};
    case PanelValue::Kind::kText:
      return value.text;
    case PanelValue::Kind::kNumber:
      return std::to_string(value.number);
    case PanelValue::Kind::kMoney:
      return MoneyText(value.number);
    case PanelValue::Kind::kDateTime:
      return FormatDateTime("DD.MM.YYYY HH:NN", value.time);
  }
  return {};
}

// Text that reads as a number is formatted like money, so "12.5" under "0.00" gives "12.50"; other
// text comes back unchanged. A date ignores the number format and keeps its own form.
std::string AsNumber(const PanelValue& value, int decimals) {
  switch (value.kind) {
    case PanelValue::Kind::kNumber:
      return FixedPoint(value.number * kMoneyUnit, decimals);
    case PanelValue::Kind::kMoney:
      return FixedPoint(value.number, decimals);
    case PanelValue::Kind::kText: {
      int64_t amount = 0;
      return TryParseMoney(value.text, amount) ? FixedPoint(amount, decimals) : value.text;
    }
    default:
      return OwnForm(value);
  }
}

// A text format with the text as its one argument: "%" [index ":"] ["-"] [width] ["." precision]
// "s" (width pads with blanks, on the right after "-"; precision is the most bytes taken) and "%%"
// for a percent sign. Nothing when the format asks more: another argument, another type.
std::optional<std::string> FormatText(std::string_view format, std::string_view text) {
  std::string out;
  size_t next = 0;  // the argument the next conversion without an index takes
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (++i < format.size() && format[i] == '%') {
      out += '%';
      continue;
    }
    auto number = [&] {
      size_t n = 0;
      for (; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++i) {
        // The cap keeps a long run of digits from overflowing and limits the padding to 1024
        // blanks.
        n = std::min<size_t>(n * 10 + static_cast<size_t>(format[i] - '0'), 1024);
      }
      return n;
    };
    const size_t start = i;
    size_t argument = number();
    if (i < format.size() && format[i] == ':') {
      ++i;
    } else {
      // The digits were not an index but a width, so they are read again: in "%5s" the 5 is first
      // tried as an index, then taken as the width.
      i = start;
      argument = next;
    }
    next = argument + 1;
    const bool left = i < format.size() && format[i] == '-';
    if (left) ++i;
    const size_t width = number();
    size_t precision = text.size();
    if (i < format.size() && format[i] == '.') {
      ++i;
      precision = number();
    }
    // Only argument 0 exists, so a second plain "%s" fails, while "%0:s" may repeat. A format that
    // ends inside a conversion fails here as well.
    if (argument != 0 || i >= format.size() || (format[i] != 's' && format[i] != 'S')) {
      return std::nullopt;
    }
    const std::string_view shown = text.substr(0, precision);
    const std::string padding(width > shown.size() ? width - shown.size() : 0, ' ');
    out += left ? std::string(shown) + padding : padding + std::string(shown);
  }
  return out;
}

// One pass over the source text, so the "&" of an entity just written is not escaped again.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

}  // namespace

PanelValue PanelValue::Text(std::string cp1251) {
  PanelValue v;
  v.kind = Kind::kText;
  v.text = std::move(cp1251);
  return v;
}

PanelValue PanelValue::Number(int64_t n) {
  PanelValue v;
  v.kind = Kind::kNumber;
  v.number = n;
  return v;
}

// Shares the `number` field with Number; the kind alone tells them apart: 10000 reads "1.00" as
// money and "10000" as a number.
PanelValue PanelValue::Money(int64_t amount) {
  PanelValue v;
  v.kind = Kind::kMoney;
  v.number = amount;
  return v;
}

PanelValue PanelValue::DateTime(double time) {
  PanelValue v;
  v.kind = Kind::kDateTime;
  v.time = time;
  return v;
}

// A later value under the same name, in any ASCII letter case, replaces the earlier one.
void PanelValues::Set(std::string_view name, PanelValue value) {
  byName_[AsciiUpper(name)] = std::move(value);
}

const PanelValue* PanelValues::Find(std::string_view name) const {
  const auto it = byName_.find(AsciiUpper(name));
  return it == byName_.end() ? nullptr : &it->second;
}

// The order of the tests matters: a number format is recognised first, then a text format by its
// "%", and what remains is a date pattern, used for dates only. A format that does not suit the
// value falls back to the value's own form instead of failing.
std::string FormatPanelValue(const PanelValue& value, std::string_view format) {
  if (value.kind == PanelValue::Kind::kNone) return {};
  if (format.empty()) return OwnForm(value);
  if (const int decimals = NumberFormatDecimals(format); decimals >= 0) {
    return AsNumber(value, decimals);
  }
  if (format.find('%') != std::string_view::npos) {
    return FormatText(format, OwnForm(value)).value_or(OwnForm(value));
  }
  if (value.kind == PanelValue::Kind::kDateTime) return FormatDateTime(format, value.time);
  return OwnForm(value);
}

std::string FillPanel(std::string_view document, const PanelValues& values) {
  std::string out;
  out.reserve(document.size() + document.size() / 4);
  size_t i = 0;
  while (i < document.size()) {
    const size_t percent = document.find('%', i);
    // Without a further "%" the count runs past the end and substr cuts it to the rest of the
    // document.
    out.append(document.substr(i, percent - i));
    if (percent == std::string_view::npos) break;
    i = percent + 1;
    if (i < document.size() && document[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (i >= document.size() || !IsNameStart(document[i])) {
      // A percent sign with no name after it, as in "width=50%;", is ordinary text and stays.
      out += '%';
      continue;
    }
    size_t end = i;
    while (end < document.size() && IsNameChar(document[end])) ++end;
    const std::string_view name = document.substr(i, end - i);
    std::string_view format;
    if (end < document.size() && document[end] == '[') {
      // The format ends at the first "]", so it cannot contain one. Without a "]" the "[" stays in
      // the document as text after the value.
      const size_t close = document.find(']', end + 1);
      if (close != std::string_view::npos) {
        format = document.substr(end + 1, close - end - 1);
        end = close + 1;
      }
    }
    if (const PanelValue* value = values.Find(name); value != nullptr) {
      AppendEscaped(out, FormatPanelValue(*value, format));
    } else {
      // An unknown name stays visible exactly as written, with its format; a known name whose
      // value is kNone gives nothing.
      out.append(document.substr(percent, end - percent));
    }
    // Scanning goes on in the document behind the place, not in the inserted text, so a "%" within
    // a value is never expanded.
    i = end;
  }
  return out;
}

std::string PanelForBrowser(std::string_view filledCp1251) {
  static constexpr std::string_view kDeclared = "charset=windows-1251";
  // The search runs on a lowered copy to find any letter case, but the pieces are cut from the
  // original at the same offsets, so LowerCase must keep the length.
  const std::string lower = LowerCase(filledCp1251);
  std::string declaredUtf8;
  size_t from = 0;
  for (size_t at = lower.find(kDeclared); at != std::string::npos;
       at = lower.find(kDeclared, from)) {
    declaredUtf8.append(filledCp1251.substr(from, at - from));
    declaredUtf8 += "charset=utf-8";
    from = at + kDeclared.size();
  }
  declaredUtf8.append(filledCp1251.substr(from));
  // Converting comes after the replacing, since the offsets count Windows-1251 bytes and would no
  // longer fit UTF-8 text.
  return Cp1251ToUtf8(declaredUtf8);
}

}  // namespace pt::host
