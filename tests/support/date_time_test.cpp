/*
 * Checks the date-time value, a double whose whole part counts days from 30 December 1899 and
 * whose fraction is the time of day. Values are built with the TryEncode functions, taken apart
 * with DecodeDateTime and compared part by part, and the fourteen-digit text and the roundings are
 * checked against the same pair. Many comparisons are for exact equality of doubles, so a change
 * in the order of the arithmetic can break them even when the decoded parts stay right.
 */
#include "support/date_time.h"

#include <cmath>
#include <string>

#include "gtest/gtest.h"

namespace pt {
namespace {

double At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  double t = 0;
  EXPECT_TRUE(TryEncodeDateTime({y, m, d, h, n, s, ms}, t)) << y << "-" << m << "-" << d;
  return t;
}

// Comparing field by field makes a failure name the part that differs.
void ExpectParts(const DateTimeParts& p, const DateTimeParts& want) {
  EXPECT_EQ(p.year, want.year);
  EXPECT_EQ(p.month, want.month);
  EXPECT_EQ(p.day, want.day);
  EXPECT_EQ(p.hour, want.hour);
  EXPECT_EQ(p.minute, want.minute);
  EXPECT_EQ(p.second, want.second);
  EXPECT_EQ(p.millisecond, want.millisecond);
}

TEST(DateTime, DatesCountDaysFromTheEndOf1899) {
  struct Case {
    int y, m, d;
    double days;
  };
  // Day 0 is 30 December 1899, so 1 January 1900 is day 2 and earlier dates are negative. The last
  // two rows are the ends of the accepted range, years 1 to 9999.
  const Case cases[] = {
      {1899, 12, 30, 0},    {1899, 12, 31, 1},    {1900, 1, 1, 2},
      {2005, 8, 10, 38574}, {2000, 2, 29, 36585}, {1899, 12, 29, -1},
      {1899, 12, 1, -29},   {1, 1, 1, -693593},   {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.days);
    // The odd starting value proves that the function writes its output: starting from 0, the
    // epoch row would pass even if nothing were stored.
    double t = 12345;
    ASSERT_TRUE(TryEncodeDate(c.y, c.m, c.d, t));
    EXPECT_EQ(t, c.days);
    ExpectParts(DecodeDateTime(c.days), {c.y, c.m, c.d, 0, 0, 0, 0});
  }
}

TEST(DateTime, InvalidDatesAndTimesAreRefused) {
  struct DateCase {
    int y, m, d;
  };
  // 1900 is refused for 29 February because a century year is a leap year only when divisible by
  // 400, which is why 2000 is accepted in the table above.
  const DateCase dates[] = {{2005, 13, 1}, {2005, 0, 1},  {2005, 2, 30}, {1900, 2, 29},
                            {2001, 2, 29}, {0, 1, 1},     {10000, 1, 1}, {2005, 1, 0},
                            {2005, 1, 32}, {2005, 4, 31}, {-5, 1, 1}};
  for (const DateCase& c : dates) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    // A refused call must leave the output as it was, which the unchanged 77 shows.
    double t = 77;
    EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, t));
    EXPECT_FALSE(TryEncodeDateTime({c.y, c.m, c.d, 0, 0, 0, 0}, t));
    EXPECT_EQ(t, 77);
  }
  struct TimeCase {
    int h, n, s, ms;
  };
  const TimeCase times[] = {{24, 0, 0, 0},   {0, 60, 0, 0}, {0, 0, 60, 0},
                            {0, 0, 0, 1000}, {-1, 0, 0, 0}, {0, 0, 0, -1}};
  for (const TimeCase& c : times) {
    SCOPED_TRACE(std::to_string(c.h) + ":" + std::to_string(c.n) + ":" + std::to_string(c.s));
    double t = 77;
    EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, t));
    // The date here is valid, so the time alone must cause the refusal, and no half-built value
    // with just the date may be stored.
    EXPECT_FALSE(TryEncodeDateTime({2005, 8, 10, c.h, c.n, c.s, c.ms}, t));
    EXPECT_EQ(t, 77);
  }
  double t = 0;
  EXPECT_TRUE(TryEncodeDate(2004, 2, 29, t));
  EXPECT_TRUE(TryEncodeTime(23, 59, 59, 999, t));
}

TEST(DateTime, PartsComeBackAsTheyWereBuilt) {
  // Near the year 9999 neighbouring doubles are 2^-31 of a day apart, about 40 microseconds. That
  // is fine enough to tell milliseconds apart, but the stored value is seldom exact, so decoding
  // has to round to the nearest millisecond instead of cutting off.
  const DateTimeParts cases[] = {
      {2005, 8, 10, 12, 30, 45, 0},   {2017, 6, 2, 10, 15, 0, 0}, {2017, 6, 2, 9, 7, 5, 42},
      {2001, 9, 24, 17, 10, 0, 0},    {1899, 12, 30, 0, 0, 0, 0}, {1899, 12, 29, 6, 0, 0, 0},
      {1899, 12, 1, 23, 59, 59, 999}, {1, 1, 1, 0, 0, 0, 1},      {9999, 12, 31, 23, 59, 59, 999},
  };
  for (const DateTimeParts& p : cases) {
    SCOPED_TRACE(p.year);
    double t = 0;
    ASSERT_TRUE(TryEncodeDateTime(p, t));
    ExpectParts(DecodeDateTime(t), p);
  }
}

TEST(DateTime, DaysBeforeTheEpochKeepAPositiveTimeOfDay) {
  // 29 December 1899 06:00 is day -1 and a quarter of a day, written -1.25.
  EXPECT_EQ(At(1899, 12, 29, 6), -1.25);
  ExpectParts(DecodeDateTime(-1.25), {1899, 12, 29, 6, 0, 0, 0});
  // The fraction is read by its size, ignoring the sign, so on day 0 both -0.25 and 0.25 mean
  // 06:00 of the same day.
  ExpectParts(DecodeDateTime(-0.25), {1899, 12, 30, 6, 0, 0, 0});
  ExpectParts(DecodeDateTime(0.25), {1899, 12, 30, 6, 0, 0, 0});
}

TEST(DateTime, EverySecondOfADaySurvivesTheRoundTrip) {
  double date = 0;
  ASSERT_TRUE(TryEncodeDate(2017, 6, 2, date));
  for (int s = 0; s < 86400; ++s) {
    double time = 0;
    ASSERT_TRUE(TryEncodeTime(s / 3600, s / 60 % 60, s % 60, 0, time));
    // Adding date and time is right only because this date lies after the epoch. For a negative
    // day the fraction would have to be subtracted, as in -1.25 above.
    const DateTimeParts p = DecodeDateTime(date + time);
    ASSERT_EQ(p.hour * 3600 + p.minute * 60 + p.second, s);
    ASSERT_EQ(p.millisecond, 0) << s;
    ASSERT_EQ(p.day, 2) << s;
    double whole = 0;
    ASSERT_TRUE(TryEncodeDateTime({2017, 6, 2, s / 3600, s / 60 % 60, s % 60, 0}, whole));
    // The sum and the value encoded in one step may differ in the last bits; truncation must bring
    // both to the identical double, and so must the trip through text.
    ASSERT_EQ(TruncToSecond(date + time), whole) << s;
    ASSERT_EQ(Text14ToDateTime(DateTimeToText14(date + time), 0), whole) << s;
  }
}

TEST(DateTime, AlmostMidnightRoundsToTheNextDay) {
  // The gap to midnight is 1e-10 of a day, about 9 microseconds, so rounding to milliseconds
  // reaches 24:00 and must carry into the day, the month and the year. For a negative value the
  // carry goes from day -1 to day 0, not to day -2.
  ExpectParts(DecodeDateTime(At(2005, 8, 10) + 0.9999999999), {2005, 8, 11, 0, 0, 0, 0});
  ExpectParts(DecodeDateTime(At(2005, 12, 31) + 0.9999999999), {2006, 1, 1, 0, 0, 0, 0});
  ExpectParts(DecodeDateTime(-1.9999999999), {1899, 12, 30, 0, 0, 0, 0});
}

TEST(DateTime, ValuesOutsideTheYearsGiveZeroParts) {
  // 2958466 is one day past 31 December 9999, and -693594.5 falls on the day before 1 January of
  // year 1. NaN fails every ordered comparison, so a range test has to be written so that it is
  // refused as well.
  const double values[] = {NAN, INFINITY, -INFINITY, 2958466.0, -693594.5, 1e300};
  for (double t : values) {
    SCOPED_TRACE(t);
    ExpectParts(DecodeDateTime(t), {0, 0, 0, 0, 0, 0, 0});
  }
}

TEST(DateTime, FourteenDigitText) {
  struct Case {
    double t;
    const char* text;
  };
  // Milliseconds are cut off, not rounded: 45.999 seconds gives 45.
  const Case cases[] = {
      {0, "18991230000000"},
      {At(2005, 8, 10, 12, 30, 45, 999), "20050810123045"},
      {At(2017, 6, 2, 16, 5), "20170602160500"},
      {At(1, 1, 1), "00010101000000"},
      {At(1899, 12, 29, 6, 0, 1), "18991229060001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DateTimeToText14(c.t), c.text);
    // No case has the value -7, so falling back to the default would show up as a mismatch.
    EXPECT_EQ(Text14ToDateTime(c.text, -7), TruncToSecond(c.t));
  }
}

TEST(DateTime, ReadingFourteenDigitsFallsBackToTheDefault) {
  const double d = -7.5;
  const double noon = At(2005, 8, 10, 12, 30);
  struct Case {
    std::string text;
    double want;
  };
  // The text is trimmed as a whole, then cut at fixed places into pieces of 4, 2, 2, 2, 2 and 2
  // characters, each trimmed again. "2005 810123000" gives 2005, 8, 10, 12, 30 and 00. An empty
  // piece, a sign, a letter or an impossible date gives the default.
  const Case cases[] = {
      {"20050810123000", noon},
      {"  20050810123000\r\n", noon},
      {"20050810123000999 and more", noon},           // after the fourteenth character
      {"2005 810123000", noon},                       // a piece is trimmed
      {"2005081012300", At(2005, 8, 10, 12, 30, 0)},  // the seconds piece cut to "0"
      {"200508101230", d},                            // seconds missing
      {"2005", d},
      {"", d},
      {"   ", d},
      {"20050230123000", d},  // 30 February
      {"20051310123000", d},  // month 13
      {"20050810243000", d},  // hour 24
      {"20050810126000", d},  // minute 60
      {"2005081012300x", d},
      {"-0050810123000", d},
      {"2005+810123000", d},
      {"00000810123000", d},  // year 0
      {"200508  123000", d},  // an empty piece
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Text14ToDateTime(c.text, d), c.want);
  }
}

TEST(DateTime, TruncationAndTheMiddleOfTheMinute) {
  struct Case {
    DateTimeParts in;
    DateTimeParts second;
    DateTimeParts minute;
    DateTimeParts middle;
  };
  // The middle is the start of the minute plus 30 seconds, whatever the seconds were, so it may
  // lie before or after the input. The 1899 row checks that on a negative day the truncation still
  // moves back in time and the half minute still moves forward.
  const Case cases[] = {
      {{2005, 8, 10, 12, 30, 45, 999},
       {2005, 8, 10, 12, 30, 45, 0},
       {2005, 8, 10, 12, 30, 0, 0},
       {2005, 8, 10, 12, 30, 30, 0}},
      {{2017, 6, 2, 10, 15, 0, 0},
       {2017, 6, 2, 10, 15, 0, 0},
       {2017, 6, 2, 10, 15, 0, 0},
       {2017, 6, 2, 10, 15, 30, 0}},
      {{2017, 6, 2, 23, 59, 59, 999},
       {2017, 6, 2, 23, 59, 59, 0},
       {2017, 6, 2, 23, 59, 0, 0},
       {2017, 6, 2, 23, 59, 30, 0}},
      {{1899, 12, 29, 6, 0, 10, 500},
       {1899, 12, 29, 6, 0, 10, 0},
       {1899, 12, 29, 6, 0, 0, 0},
       {1899, 12, 29, 6, 0, 30, 0}},
      {{1899, 12, 30, 0, 0, 0, 0},
       {1899, 12, 30, 0, 0, 0, 0},
       {1899, 12, 30, 0, 0, 0, 0},
       {1899, 12, 30, 0, 0, 30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(DateTimeToText14(At(c.in.year, c.in.month, c.in.day, c.in.hour, c.in.minute)));
    double t = 0;
    ASSERT_TRUE(TryEncodeDateTime(c.in, t));
    ExpectParts(DecodeDateTime(TruncToSecond(t)), c.second);
    ExpectParts(DecodeDateTime(TruncToMinute(t)), c.minute);
    ExpectParts(DecodeDateTime(RoundToMinuteMiddle(t)), c.middle);
  }
}

TEST(DateTime, RoundingsMatchTheirFormulasAwayFromBoundaries) {
  // Away from the edges of a second or a minute the roundings are exactly trunc(t * 86400) /
  // 86400, trunc(t * 1440) / 1440 and (trunc(t * 1440) + 0.5) / 1440.
  const double base = At(2010, 3, 15);
  for (int i = 0; i < 2000; ++i) {
    // A step of 0.0137 days is 1183.68 seconds, so the fractions of a second are multiples of
    // 0.04. With the extra quarter second none falls on a whole second; the closest is 0.01 away.
    const double t = base + i * 0.0137 + 0.25 / kSecondsPerDay;
    SCOPED_TRACE(i);
    EXPECT_EQ(TruncToSecond(t), std::trunc(t * 86400) / 86400);
    EXPECT_EQ(TruncToMinute(t), std::trunc(t * 1440) / 1440);
    EXPECT_EQ(RoundToMinuteMiddle(t), (std::trunc(t * 1440) + 0.5) / 1440);
  }
}

TEST(DateTime, TheSameMinuteGivesTheSameMiddle) {
  const double first = RoundToMinuteMiddle(At(2005, 8, 10, 12, 30, 0, 0));
  for (int s = 0; s < 60; ++s) {
    // Even 59.999 seconds must stay in its minute. All sixty results have to be the identical
    // double, so that they can be compared with ==.
    EXPECT_EQ(RoundToMinuteMiddle(At(2005, 8, 10, 12, 30, s, 999)), first) << s;
  }
  EXPECT_NE(RoundToMinuteMiddle(At(2005, 8, 10, 12, 31)), first);
}

}  // namespace
}  // namespace pt
