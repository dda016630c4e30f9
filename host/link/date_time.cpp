/*
 * Converts between day-count doubles and calendar parts by way of whole milliseconds, which keeps
 * floating-point noise out of the fields. Now builds a value from the local clock, DecodeDateTime
 * takes one apart, and DateTimeToText14 prints the decoded parts, so a value that cannot be
 * decoded prints as fourteen zeros.
 */
#include "link/date_time.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace pt::host {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using namespace std::chrono_literals;

constexpr sys_days kEpoch = sys_days(1899y / std::chrono::December / 30d);
constexpr std::int64_t kMsPerDay = 86400000;
constexpr std::int64_t kFirstDay = (sys_days(1y / 1 / 1) - kEpoch).count();
constexpr std::int64_t kLastDay = (sys_days(9999y / 12 / 31) - kEpoch).count();

// Whether the value turns into milliseconds without overflow.
bool InMillisecondRange(double dateTime) {
  // At 1e7 days the count is 8.64e14 milliseconds, well within 64 bits, so the later casts and
  // llround calls cannot overflow.
  return std::isfinite(dateTime) && std::fabs(dateTime) < 1.0e7;
}

}  // namespace

double Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const time_t seconds = now.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  const sys_days date = sys_days(std::chrono::year(local.tm_year + 1900) /
                                 std::chrono::month(static_cast<unsigned>(local.tm_mon + 1)) /
                                 std::chrono::day(static_cast<unsigned>(local.tm_mday)));
  // A leap second, tm_sec 60, is held at 59; otherwise 23:59:60 would make a full day and move the
  // value to the next date.
  const std::int64_t ms =
      ((local.tm_hour * 60 + local.tm_min) * 60 + std::min(local.tm_sec, 59)) * 1000LL +
      now.tv_nsec / 1000000;
  return static_cast<double>((date - kEpoch).count()) +
         static_cast<double>(ms) / kMillisecondsPerDay;
}

DateTimeParts DecodeDateTime(double dateTime) {
  DateTimeParts parts;
  if (!InMillisecondRange(dateTime)) return parts;
  const double whole = std::trunc(dateTime);
  auto day = static_cast<std::int64_t>(whole);
  // The time is the distance from the whole part, whatever the sign: -1.25 gives day -1 and 0.25,
  // which is 21600000 ms or 06:00.
  std::int64_t ms = std::llround(std::fabs(dateTime - whole) * kMillisecondsPerDay);
  if (ms >= kMsPerDay) {  // 24:00 is midnight of the next calendar day
    ms -= kMsPerDay;
    day += 1;
  }
  // Tested after the carry above, since rounding can push the last day of 9999 past the range.
  if (day < kFirstDay || day > kLastDay) return parts;
  const std::chrono::year_month_day date(kEpoch + days(day));
  parts.year = static_cast<int>(date.year());
  parts.month = static_cast<int>(static_cast<unsigned>(date.month()));
  parts.day = static_cast<int>(static_cast<unsigned>(date.day()));
  parts.hour = static_cast<int>(ms / 3600000);
  parts.minute = static_cast<int>(ms / 60000 % 60);
  parts.second = static_cast<int>(ms / 1000 % 60);
  parts.millisecond = static_cast<int>(ms % 1000);
  return parts;
}

std::string DateTimeToText14(double dateTime) {
  const DateTimeParts p = DecodeDateTime(dateTime);
  // Room for six ints of up to 11 characters each, sign included, and the closing zero.
  char text[6 * 11 + 1];
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", p.year, p.month, p.day, p.hour,
                p.minute, p.second);
  return text;
}

double TruncToMinute(double dateTime) {
  if (!InMillisecondRange(dateTime)) return dateTime;
  // The inner division is between integers and drops the seconds; 1440 is the number of minutes in
  // a day.
  return static_cast<double>(std::llround(dateTime * kMillisecondsPerDay) / 60000) / 1440.0;
}

}  // namespace pt::host
