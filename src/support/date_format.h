// Date-time formats: letters of a format become parts of a date-time, text between double quotes
// and every other character are copied. Dots, colons and slashes are literal, never the system's
// separators; month and weekday names are Russian, in Windows-1251.
#pragma once

#include <string>
#include <string_view>

namespace pt {

// Letters, in either case; a run of the same character is read together ("Yy" is Y then y):
//   YYYY (three or more Y) four-digit year;  YY, Y  the year's last two digits
//   M  month 1-12;  MM  01-12;  MMM  short month name ("авг");  MMMM (or longer)  long month name
//   D  day 1-31;  DD  01-31;  DDD  short weekday name ("Пн");  DDDD (or longer)  long weekday name
//   H, HH  hour 0-23 / 00-23;  N, NN  minute;  S, SS  second
//   Z  milliseconds without padding;  ZZ  at least two digits;  ZZZ (or longer)  three digits
// An M run that comes right after an H run (no other letter between them, other characters
// allowed) is the minute, as in "hh:mm" (two digits at most). The long month name is in the
// genitive ("10 августа 2005") when the letter run before it was D or DD, otherwise in the
// nominative ("август 2005"). Other letters (A, C, T, ...) are copied as they stand; text between
// double quotes is copied without its quotes, a quote never closed copies the rest. An empty format
// gives an empty text.
std::string FormatDateTime(std::string_view format, double dateTime);

}  // namespace pt
