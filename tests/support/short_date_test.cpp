/*
 * Checks reading dates and times from the short texts of a form and writing them back. The helpers
 * encode the expected values through the general date functions, so the parser is measured against
 * those and not against itself. An output preset to -7 shows whether a refused text left it alone.
 */
#include "support/short_date.h"

#include "gtest/gtest.h"
#include "support/date_time.h"

namespace pt {
namespace {

double Date(int y, int m, int d) {
  double v = 0;
  EXPECT_TRUE(TryEncodeDate(y, m, d, v));
  return v;
}

double Time(int h, int n, int s = 0) {
  double v = 0;
  EXPECT_TRUE(TryEncodeTime(h, n, s, 0, v));
  return v;
}

TEST(ShortDate, ReadsTheDateAsTheFormWritesItAndRefusesTheRest) {
  struct Case {
    const char* text;
    bool ok;
    double date;
  };
  // Two-digit years fall into different centuries: 26 is read as 2026 and 75 as 1975. The day must
  // exist in its month, so 29.02 passes for 2024 and fails for 2023.
  const Case cases[] = {
      {"15.12.2026", true, Date(2026, 12, 15)},
      {" 5. 1.2026", true, Date(2026, 1, 5)},  // blanks the mask leaves for digits not typed
      {"29.02.2024", true, Date(2024, 2, 29)},
      {"01.01.0001", true, Date(1, 1, 1)},
      {"31.12.1899", true, Date(1899, 12, 31)},
      {"15.12.26", true, Date(2026, 12, 15)},
      {"15.12.75", true, Date(1975, 12, 15)},
      {"29.02.2023", false, 0},
      {"32.01.2026", false, 0},
      {"15.13.2026", false, 0},
      {"  .  .    ", false, 0},
      {"15.12", false, 0},
      {"15.12.2026.1", false, 0},
      {"1a.12.2026", false, 0},
      {"15/12/2026", false, 0},
      {"", false, 0},
      {"15.12.20261", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double out = -7;
    EXPECT_EQ(ParseShortDate(c.text, out), c.ok);
    EXPECT_EQ(out, c.ok ? c.date : -7) << "untouched when refused";
  }
}

TEST(ShortDate, ReadsTheTimeOfDay) {
  struct Case {
    const char* text;
    bool ok;
    double time;
  };
  // Seconds may be left out and then count as 0. Midnight is written 00:00; 24:00 is refused.
  const Case cases[] = {
      {"08:05", true, Time(8, 5)},
      {" 8:05", true, Time(8, 5)},
      {"23:59:30", true, Time(23, 59, 30)},
      {"00:00", true, 0},
      {"24:00", false, 0},
      {"12:60", false, 0},
      {"  :  ", false, 0},
      {"12", false, 0},
      {"1:2:3:4", false, 0},
      {"-1:05", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double out = -7;
    EXPECT_EQ(ParseShortTime(c.text, out), c.ok);
    EXPECT_EQ(out, c.ok ? c.time : -7);
  }
}

TEST(ShortDate, TextsReadBack) {
  double t = 0;
  DateTimeParts parts{2026, 3, 7, 9, 4, 59, 0};
  ASSERT_TRUE(TryEncodeDateTime(parts, t));
  EXPECT_EQ(ShortDateText(t), "07.03.2026");
  // Seconds are cut and not rounded, so 09:04:59 is written 09:04 and reads back as 09:04:00.
  EXPECT_EQ(ShortTimeText(t), "09:04");
  double date = 0, time = 0;
  ASSERT_TRUE(ParseShortDate(ShortDateText(t), date));
  ASSERT_TRUE(ParseShortTime(ShortTimeText(t), time));
  EXPECT_EQ(date, Date(2026, 3, 7));
  EXPECT_EQ(time, Time(9, 4));
}

}  // namespace
}  // namespace pt
