// Date-times as the module exchanges them: days since 30 December 1899 in a double, the fraction
// being the time of day (before that day the whole part is negative and the time still counts
// forward: -1.25 is 29 December 1899 06:00). The current local time, the parts of a date-time,
// its 14-digit text "YYYYMMDDHHNNSS" and its start of the minute.
#pragma once

#include <string>

namespace pt::host {

inline constexpr double kMillisecondsPerDay = 86400000.0;

struct DateTimeParts {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The local time now, to the millisecond, from the process's wall clock (CLOCK_REALTIME, which a
// scenario's simulated clock sets).
double Now();

// Rounded to the millisecond; all parts zero for a value outside years 1..9999 or not finite.
DateTimeParts DecodeDateTime(double dateTime);
// "YYYYMMDDHHNNSS" of the decoded parts.
std::string DateTimeToText14(double dateTime);
// The start of the date-time's minute, toward zero, after rounding to the millisecond.
double TruncToMinute(double dateTime);

}  // namespace pt::host
