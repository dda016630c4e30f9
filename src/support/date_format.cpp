/*
 * Turns a format string and a date-time into text in one pass from left to right. The date-time is
 * split once by DecodeDateTime, then each run of the same letter is replaced by a number or a
 * name, while quoted text and non-letters are copied. The previous letter run and its length are
 * the state carried along: they decide whether an M run means minutes and which case a long month
 * name takes. The name tables hold Windows-1251 bytes, so the format's own text has to be in that
 * encoding too.
 */
#include "support/date_format.h"

#include <cmath>
#include <cstdio>

#include "support/cp1251.h"
#include "support/date_time.h"

namespace pt {
namespace {

constexpr std::string_view kMonthNominative[12] = {
    PT_W1251("январь"),   PT_W1251("февраль"), PT_W1251("март"),   PT_W1251("апрель"),
    PT_W1251("май"),      PT_W1251("июнь"),    PT_W1251("июль"),   PT_W1251("август"),
    PT_W1251("сентябрь"), PT_W1251("октябрь"), PT_W1251("ноябрь"), PT_W1251("декабрь"),
};

constexpr std::string_view kMonthGenitive[12] = {
    PT_W1251("января"),   PT_W1251("февраля"), PT_W1251("марта"),  PT_W1251("апреля"),
    PT_W1251("мая"),      PT_W1251("июня"),    PT_W1251("июля"),   PT_W1251("августа"),
    PT_W1251("сентября"), PT_W1251("октября"), PT_W1251("ноября"), PT_W1251("декабря"),
};

constexpr std::string_view kMonthShort[12] = {
    PT_W1251("янв"), PT_W1251("фев"), PT_W1251("мар"), PT_W1251("апр"),
    PT_W1251("май"), PT_W1251("июн"), PT_W1251("июл"), PT_W1251("авг"),
    PT_W1251("сен"), PT_W1251("окт"), PT_W1251("ноя"), PT_W1251("дек"),
};

// Sunday first.
constexpr std::string_view kWeekdayLong[7] = {
    PT_W1251("воскресенье"), PT_W1251("понедельник"), PT_W1251("вторник"), PT_W1251("среда"),
    PT_W1251("четверг"),     PT_W1251("пятница"),     PT_W1251("суббота"),
};

// Same Sunday-first order as the long names, since one Weekday result indexes both tables.
constexpr std::string_view kWeekdayShort[7] = {
    PT_W1251("Вс"), PT_W1251("Пн"), PT_W1251("Вт"), PT_W1251("Ср"),
    PT_W1251("Чт"), PT_W1251("Пт"), PT_W1251("Сб"),
};

// Pads with zeros to minDigits and lets longer numbers through whole. minDigits has to stay below
// 16, because snprintf returns the full length even when the buffer cuts the text.
void AppendNumber(std::string& out, int value, int minDigits) {
  char buf[16];
  const int n = std::snprintf(buf, sizeof buf, "%0*d", minDigits, value);
  out.append(buf, static_cast<std::size_t>(n));
}

// Works on ASCII alone, so Cyrillic bytes of a format are not taken for letters and are copied as
// they stand.
inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c;
}

inline bool IsAsciiLetter(char c) {
  const char u = AsciiUpper(c);
  return u >= 'A' && u <= 'Z';
}

// Day of the week of a date-time, 0 for Sunday (30 December 1899 was a Saturday).
int Weekday(double dateTime) {
  // Truncation, not floor, because the time counts away from zero: -1.25 is day -1, and (-1 + 6) %
  // 7 = 5, a Friday. The second + 7 brings remainders of earlier days back to 0..6.
  const auto day = static_cast<long long>(std::trunc(dateTime));
  return static_cast<int>(((day + 6) % 7 + 7) % 7);
}

}  // namespace

std::string FormatDateTime(std::string_view format, double dateTime) {
  std::string out;
  out.reserve(format.size() + 16);
  // A date-time that can't be split gives zero parts: "dd.mm.yyyy" then prints "00.00.0000".
  const DateTimeParts p = DecodeDateTime(dateTime);
  char lastLetter = ' ';
  std::size_t lastCount = 0;
  std::size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '"') {
      const std::size_t close = format.find('"', i + 1);
      const std::size_t end = close == std::string_view::npos ? format.size() : close;
      out.append(format.substr(i + 1, end - i - 1));
      i = end == format.size() ? end : end + 1;
      continue;
    }
    if (!IsAsciiLetter(c)) {
      out.push_back(c);
      ++i;
      continue;
    }
    char letter = AsciiUpper(c);
    std::size_t count = 1;
    while (i + count < format.size() && format[i + count] == c) ++count;
    // -1 marks a failed split. It drops the names and also keeps Weekday from converting a
    // non-finite or huge value to an integer.
    const int monthIndex = p.month >= 1 && p.month <= 12 ? p.month - 1 : -1;
    // The run is then remembered as N, so in "hh:mm mm" the second "mm" is the month again.
    if (letter == 'M' && lastLetter == 'H') letter = 'N';
    const bool afterDayNumber = lastLetter == 'D' && lastCount <= 2;
    switch (letter) {
      case 'Y':
        if (count <= 2) {
          AppendNumber(out, p.year % 100, 2);
        } else {
          AppendNumber(out, p.year, 4);
        }
        break;
      case 'M':
        if (count <= 2) {
          AppendNumber(out, p.month, static_cast<int>(count));
        } else if (monthIndex >= 0) {
          out.append(count == 3       ? kMonthShort[monthIndex]
                     : afterDayNumber ? kMonthGenitive[monthIndex]
                                      : kMonthNominative[monthIndex]);
        }
        break;
      case 'D':
        if (count <= 2) {
          AppendNumber(out, p.day, static_cast<int>(count));
        } else if (monthIndex >= 0) {
          const int weekday = Weekday(dateTime);
          out.append(count == 3 ? kWeekdayShort[weekday] : kWeekdayLong[weekday]);
        }
        break;
      case 'H':
        AppendNumber(out, p.hour, count >= 2 ? 2 : 1);
        break;
      case 'N':
        AppendNumber(out, p.minute, count >= 2 ? 2 : 1);
        break;
      case 'S':
        AppendNumber(out, p.second, count >= 2 ? 2 : 1);
        break;
      case 'Z':
        AppendNumber(out, p.millisecond, count >= 3 ? 3 : static_cast<int>(count));
        break;
      default:
        out.append(format.substr(i, count));
        break;
    }
    // Copied letters count as well: in "hh a mm" the A stands between, and "mm" is the month.
    lastLetter = letter;
    lastCount = count;
    i += count;
  }
  return out;
}

}  // namespace pt
