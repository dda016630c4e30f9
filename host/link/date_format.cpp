/*
 * Renders a date-time through a format string. The value is decoded once, then one scan from left
 * to right turns each run of equal characters into a number or copies it. The last letter seen is
 * carried from run to run and decides whether an M run means month or minute.
 */
#include "link/date_format.h"

#include <algorithm>
#include <cstdio>

#include "link/date_time.h"

namespace pt::host {
namespace {

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Pads with zeros up to `digits` but does not cut: 7 in two digits gives "07", 12 in one digit
// gives "12".
void AppendNumber(std::string& out, int value, std::size_t digits) {
  char text[16];
  const int n = std::snprintf(text, sizeof text, "%0*d", static_cast<int>(digits), value);
  out.append(text, static_cast<std::size_t>(n));
}

}  // namespace

std::string FormatDateTime(std::string_view format, double dateTime) {
  const DateTimeParts p = DecodeDateTime(dateTime);
  std::string out;
  char lastLetter = ' ';
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] == '"') {
      // With no closing quote, find gives npos and min turns it into the format's size, so the
      // rest is copied and i passes the end.
      const std::size_t close = std::min(format.find('"', i + 1), format.size());
      out.append(format.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    const char c = format[i];
    std::size_t count = 1;
    while (i + count < format.size() && format[i + count] == c) ++count;
    const std::string_view run = format.substr(i, count);
    i += count;
    char letter = AsciiUpper(c);
    if (letter < 'A' || letter > 'Z') {
      out.append(run);
      continue;
    }
    // Separators and quoted text leave lastLetter alone, so "hh:mm" still sees the H; in "hh:nn
    // mm" the N run comes between and mm is the month.
    if (letter == 'M' && lastLetter == 'H') letter = 'N';
    lastLetter = letter;
    const std::size_t digits = count >= 2 ? 2 : 1;
    switch (letter) {
      case 'Y':
        if (count <= 2) {
          AppendNumber(out, p.year % 100, 2);
        } else {
          AppendNumber(out, p.year, 4);
        }
        break;
      case 'M':
      case 'D':
        if (count > 2) {
          out.append(run);
        } else {
          AppendNumber(out, letter == 'M' ? p.month : p.day, digits);
        }
        break;
      case 'H':
        AppendNumber(out, p.hour, digits);
        break;
      case 'N':
        AppendNumber(out, p.minute, digits);
        break;
      case 'S':
        AppendNumber(out, p.second, digits);
        break;
      default:
        out.append(run);
    }
  }
  return out;
}

}  // namespace pt::host
