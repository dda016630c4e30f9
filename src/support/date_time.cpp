/*
 * Converts between calendar parts, day-count doubles and the 14-digit text. Dates go through a day
 * number counted from 1970 and are shifted to the 30 December 1899 epoch, while times are handled
 * as whole milliseconds so that binary fractions don't lose a second. Encoding validates first and
 * reports failure by its result; decoding answers zero parts instead, and the rounding functions
 * hand back a value they can't process unchanged. Code that touches negative values has to keep
 * the time of day counted away from zero.
 */
#include "support/date_time.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "support/cp1251.h"

namespace pt {
namespace {

// Days from 1 January 1970 to the given proleptic Gregorian date.
constexpr std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // The year is taken to start in March, which puts the leap day at its end; January and February
  // belong to the year before.
  y -= m <= 2;
  // Shifting negative years by 399 makes the truncating division round down, so the year within
  // the 400-year era stays in 0..399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March to July and August to December have 153 days each, which this formula spreads over the
  // months. For 30 December, (153 * 9 + 2) / 5 = 275, plus 29 gives day 304 counted from 1 March.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and 400-year eras of 146097 days.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. On the era's last day, 146096, this is (146096
  // - 100 + 4 - 1) / 365 = 399; without the last term it would be 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

// 30 December 1899 counted from 1 January 1970.
constexpr std::int64_t kEpochShift = -DaysFromCivil(1899, 12, 30);
// The day numbers of years 1 to 9999, from -693593 to 2958465.
constexpr std::int64_t kFirstDay = DaysFromCivil(1, 1, 1) + kEpochShift;
constexpr std::int64_t kLastDay = DaysFromCivil(9999, 12, 31) + kEpochShift;
constexpr std::int64_t kMsPerDay = 86400000;

// The date-time as a signed count of milliseconds, rounded to the nearest one; the sign follows
// the date-time's, so truncating toward zero truncates the time of day on either side of the
// epoch.
inline std::int64_t RoundedMilliseconds(double dateTime) {
  return std::llround(dateTime * kMillisecondsPerDay);
}

// Whether the value can be turned into milliseconds without overflow.
inline bool InMillisecondRange(double dateTime) {
  // The limit is wider than the calendar range, so passing it does not mean the date exists;
  // DecodeDateTime checks the day separately. Below it the milliseconds stay under 8.64e14, which
  // a double holds exactly.
  return std::isfinite(dateTime) && std::fabs(dateTime) < 1.0e7;
}

}  // namespace

bool IsLeapYear(int year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool TryEncodeDate(int year, int month, int day, double& out) {
  if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
  // The checks come before the casts to unsigned, where a negative month or day would wrap to a
  // huge number.
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  out = static_cast<double>(
      DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) + kEpochShift);
  return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, double& out) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      millisecond < 0 || millisecond > 999) {
    return false;
  }
  const std::int64_t ms = ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
  out = static_cast<double>(ms) / kMillisecondsPerDay;
  return true;
}

bool TryEncodeDateTime(const DateTimeParts& parts, double& out) {
  double date = 0;
  double time = 0;
  // Both halves go to locals first, so out stays untouched when the date is valid but the time is
  // not.
  if (!TryEncodeDate(parts.year, parts.month, parts.day, date)) return false;
  if (!TryEncodeTime(parts.hour, parts.minute, parts.second, parts.millisecond, time)) return false;
  // One division of exact integers, so that the result is the nearest double to the moment and
  // equals what the roundings below produce for the same moment.
  const auto days = static_cast<std::int64_t>(date);
  const std::int64_t ms =
      ((parts.hour * 60LL + parts.minute) * 60 + parts.second) * 1000 + parts.millisecond;
  // 29 December 1899 06:00 is day -1 and 21600000 ms: -86400000 - 21600000 = -108000000, which
  // divides to -1.25.
  const std::int64_t total = days < 0 ? days * kMsPerDay - ms : days * kMsPerDay + ms;
  out = static_cast<double>(total) / kMillisecondsPerDay;
  return true;
}

DateTimeParts DecodeDateTime(double dateTime) {
  DateTimeParts parts;
  if (!InMillisecondRange(dateTime)) return parts;
  const double whole = std::trunc(dateTime);
  std::int64_t day = static_cast<std::int64_t>(whole);
  std::int64_t ms = std::llround(std::fabs(dateTime - whole) * kMillisecondsPerDay);
  if (ms >= kMsPerDay) {
    // 24:00 of a day is midnight of the calendar day after it, on either side of the epoch.
    ms -= kMsPerDay;
    day += 1;
  }
  // Checked after the carry above, since rounding can push a value past the last day.
  if (day < kFirstDay || day > kLastDay) return parts;
  CivilFromDays(day - kEpochShift, parts.year, parts.month, parts.day);
  parts.millisecond = static_cast<int>(ms % 1000);
  ms /= 1000;
  parts.second = static_cast<int>(ms % 60);
  ms /= 60;
  parts.minute = static_cast<int>(ms % 60);
  // Needs no remainder: after the carry, less than one day is left.
  parts.hour = static_cast<int>(ms / 60);
  return parts;
}

// A date-time that can't be split gives fourteen zeros, which Text14ToDateTime turns into its
// default, month 0 being invalid.
std::string DateTimeToText14(double dateTime) {
  const DateTimeParts p = DecodeDateTime(dateTime);
  char buf[6 * 11 + 1];  // room for six of any int: the text is never cut
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return buf;
}

double Text14ToDateTime(std::string_view text, double defaultValue) {
  const std::string_view s = TrimView(text);
  if (s.empty()) return defaultValue;
  static constexpr std::size_t kStart[6] = {0, 4, 6, 8, 10, 12};
  static constexpr std::size_t kLength[6] = {4, 2, 2, 2, 2, 2};
  int value[6] = {};
  for (int i = 0; i < 6; ++i) {
    // Has to come before substr, which throws for a start beyond the end of the text.
    if (kStart[i] >= s.size()) return defaultValue;
    const std::string_view piece = TrimView(s.substr(kStart[i], kLength[i]));
    if (piece.empty()) return defaultValue;
    for (char c : piece) {
      if (c < '0' || c > '9') return defaultValue;
      value[i] = value[i] * 10 + (c - '0');
    }
  }
  double result = 0;
  const DateTimeParts parts{value[0], value[1], value[2], value[3], value[4], value[5], 0};
  return TryEncodeDateTime(parts, result) ? result : defaultValue;
}

double TruncToSecond(double dateTime) {
  if (!InMillisecondRange(dateTime)) return dateTime;
  // The division is between integers and truncates toward zero, so negative date-times also move
  // toward the start of their second.
  return static_cast<double>(RoundedMilliseconds(dateTime) / 1000) / kSecondsPerDay;
}

double TruncToMinute(double dateTime) {
  if (!InMillisecondRange(dateTime)) return dateTime;
  return static_cast<double>(RoundedMilliseconds(dateTime) / 60000) / kMinutesPerDay;
}

double RoundToMinuteMiddle(double dateTime) {
  if (!InMillisecondRange(dateTime)) return dateTime;
  const std::int64_t ms = RoundedMilliseconds(dateTime);
  // A tiny negative value, or negative zero, rounds to 0 ms and loses its sign, so signbit
  // supplies it. For -1.25 the result is -1800.5 / 1440, which is 06:00:30 of the same day.
  const double half = ms < 0 || (ms == 0 && std::signbit(dateTime)) ? -0.5 : 0.5;
  return (static_cast<double>(ms / 60000) + half) / kMinutesPerDay;
}

}  // namespace pt
