// The ordered date and time as the operator types them: "DD.MM.YYYY" and "HH:NN". Reading is
// lenient about blanks (the masked edits leave blanks for digits not typed) and strict about what
// a date or time may be.
#pragma once

#include <string>
#include <string_view>

namespace pt {

// The day of "D.M.Y" (blanks around each number allowed; a year below 100 is in 1950-2049), as a
// date-time with no time of day. False (out untouched) for anything else or an invalid date.
bool ParseShortDate(std::string_view text, double& date);
// The time of day of "H:N" or "H:N:S" (blanks around each number allowed), as a fraction of a
// day. False (out untouched) for anything else or an invalid time.
bool ParseShortTime(std::string_view text, double& time);
// The date of `date` with the time of day of `time` (days before 1899 keep their time of day, see
// support/date_time.h); `date` unchanged when either lies outside the years 1..9999.
double CombineDateAndTime(double date, double time);
// "DD.MM.YYYY" and "HH:NN" of a date-time.
std::string ShortDateText(double dateTime);
std::string ShortTimeText(double dateTime);

}  // namespace pt
