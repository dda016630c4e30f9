// Date-times as days since 30 December 1899 (a double; the fraction is the time of day): building
// and splitting with validation, the 14-digit text "YYYYMMDDHHNNSS", and the roundings used when
// times are stored or sent to the tariff subsystem.
//
// Days before 30 December 1899 have a negative whole part while the time of day stays a positive
// fraction counted away from zero: -1.25 is 29 December 1899 06:00 (day -1, a quarter of a day).
// Every function here follows that rule. Years run from 1 to 9999.
#pragma once

#include <string>
#include <string_view>

namespace pt {

struct DateTimeParts {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

constexpr double kMinutesPerDay = 1440.0;
constexpr double kSecondsPerDay = 86400.0;
constexpr double kMillisecondsPerDay = 86400000.0;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);  // 0 for a month outside 1..12

// False (out untouched) for a year outside 1..9999, a month outside 1..12 or a day the month
// does not have.
bool TryEncodeDate(int year, int month, int day, double& out);
// False for an hour outside 0..23, a minute or second outside 0..59, milliseconds outside 0..999.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, double& out);
// Date and time together, the nearest double to that moment; for days before 30 December 1899
// the time is subtracted (see above). Prefer it to adding TryEncodeDate and TryEncodeTime, whose
// sum may differ from it in the last bit.
bool TryEncodeDateTime(const DateTimeParts& parts, double& out);

// Splits a date-time, rounded to the nearest millisecond (so that a time built from whole
// seconds comes back as those seconds). A value that is not finite or lies outside years
// 1..9999 gives all parts zero.
DateTimeParts DecodeDateTime(double dateTime);

// "YYYYMMDDHHNNSS", fractions of a second dropped (after rounding to the millisecond).
std::string DateTimeToText14(double dateTime);
// Reads "YYYYMMDDHHNNSS": the text is trimmed (bytes at or below the blank); characters 1-4 are
// the year, 5-6 month, 7-8 day, 9-10 hour, 11-12 minute, 13-14 second, each piece trimmed and made
// of decimal digits only. A piece that is missing (the text too short for it) or empty, not all
// digits, or pieces that do not form a valid date and time give the default. Characters after the
// fourteenth are ignored; a last piece cut short by the end of the text ("3" for the seconds) is
// read as it stands.
double Text14ToDateTime(std::string_view text, double defaultValue);

// The start of the date-time's second or minute: trunc(t * 86400) / 86400 and
// trunc(t * 1440) / 1440, truncating toward zero, after rounding t to the millisecond so that a
// time that is a whole second in a decimal sense is not pushed into the second before.
double TruncToSecond(double dateTime);
double TruncToMinute(double dateTime);
// The middle of the date-time's minute, (trunc(t * 1440) + 0.5) / 1440, with the same care; the
// tariff subsystem's price and duration questions are asked with it. For days before
// 30 December 1899 the half minute is taken away from zero too, so the result stays in the same
// minute of the same day.
double RoundToMinuteMiddle(double dateTime);

}  // namespace pt
