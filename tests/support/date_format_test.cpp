/*
 * Checks FormatDateTime, which replaces runs of format letters by parts of a date and copies the
 * rest. Each case goes through Check, which converts the UTF-8 format to Windows-1251 and the
 * result back, so month and weekday names can be compared as readable literals. The tables cover
 * complete formats first, then letter widths, the grammatical case of month names and quoted text.
 */
#include "support/date_format.h"

#include <string>

#include "gtest/gtest.h"
#include "support/cp1251.h"
#include "support/date_time.h"

namespace pt {
namespace {

double At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0) {
  double t = 0;
  // This is EXPECT and not ASSERT because ASSERT returns without a value, which a function
  // returning double can't do. A refused date therefore fails the test but lets it run on.
  EXPECT_TRUE(TryEncodeDateTime({y, m, d, h, n, s, ms}, t));
  return t;
}

struct Case {
  const char* format;  // UTF-8
  double time;
  const char* text;  // UTF-8
};

void Check(const Case& c) {
  SCOPED_TRACE(c.format);
  EXPECT_EQ(Cp1251ToUtf8(FormatDateTime(Utf8ToCp1251(c.format), c.time)), c.text);
}

TEST(DateFormat, TheSystemsFormats) {
  // Parts that are not printed are dropped without rounding: 12:30:45 gives 12:30. The quotes keep
  // letters and printf-like conversions such as %4d from being read as date fields.
  const Case cases[] = {
      {"DD.MM.YYYY HH:NN", At(2005, 8, 10, 12, 30, 45), "10.08.2005 12:30"},
      {"YYYYMMDDHH", At(2005, 8, 10, 12, 30, 45), "2005081012"},
      {"NNSS", At(2005, 8, 10, 12, 3, 5), "0305"},
      {"HH:NN:SS.ZZZ ", At(2017, 6, 2, 9, 7, 5, 42), "09:07:05.042 "},
      {"  HH:NN:SS ", At(2017, 6, 2, 16, 5, 0), "  16:05:00 "},
      {"\"/tmp/Logs/\"YYYY\"_\"MM\"_\"DD\"/\"HH\"_pt_Incoming.so.log\"", At(2017, 6, 2, 16, 5),
       "/tmp/Logs/2017_06_02/16_pt_Incoming.so.log"},
      {"\"C:\\Desk\\Logs\\\"YYYY\"_\"MM\"_\"DD\"\\\"HH\"_pt_Incoming.dll.log\"",
       At(2017, 6, 2, 16, 5), "C:\\Desk\\Logs\\2017_06_02\\16_pt_Incoming.dll.log"},
      {"DD MMMM YYYY", At(2005, 8, 10), "10 августа 2005"},
      {"\"Разговор %4d:%2.2dс. \"DD\".\"MM\".\"YYYY HH\":\"NN", At(2001, 9, 24, 17, 10, 33),
       "Разговор %4d:%2.2dс. 24.09.2001 17:10"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(DateFormat, LettersAndTheirWidths) {
  const double t = At(2005, 3, 1, 9, 5, 7, 5);
  // One letter gives the number without padding and two give at least two digits, while YYY
  // already gives the full year. Time 0 is 30 December 1899, a Saturday; 10 August 2005 is day
  // 38574, which is 5510 weeks and 4 days later, hence Wednesday.
  const Case cases[] = {
      {"D.M.YY H:N:S", t, "1.3.05 9:5:7"},
      {"DD.MM.YYYY HH:NN:SS", t, "01.03.2005 09:05:07"},
      {"Y|YY|YYY|YYYY", t, "05|05|2005|2005"},
      {"Z|ZZ|ZZZ", t, "5|05|005"},
      {"ZZZ", At(2005, 3, 1, 9, 5, 7, 999), "999"},
      {"YYYY", At(1, 1, 1), "0001"},
      {"MMM", At(2005, 8, 10), "авг"},
      {"DDD DDDD", At(2005, 8, 10), "Ср среда"},
      {"DDDD", 0, "суббота"},
      {"dd.mm.yyyy hh:nn", t, "01.03.2005 09:05"},
      {"hh:mm", t, "09:05"},      // M right after H is the minute
      {"HH' 'MM", t, "09' '05"},  // only letters stand between them
      {"HHxMM", t, "09x03"},      // another letter between them: the month
      {"", t, ""},
  };
  for (const Case& c : cases) Check(c);
}

TEST(DateFormat, LongMonthNameAfterADayNumberIsGenitive) {
  // The genitive needs a day number of one or two D before the month with no other field in
  // between. Separators, quoted or not, do not break the link.
  const Case cases[] = {
      {"D MMMM", At(2005, 3, 1), "1 марта"},
      {"DD MMMM YYYY", At(2005, 1, 10), "10 января 2005"},
      {"DD\" \"MMMM", At(2005, 5, 9), "09 мая"},
      {"DD-MMMM", At(2005, 12, 31), "31-декабря"},
      {"MMMM YYYY", At(2005, 8, 10), "август 2005"},
      {"MMMM DD", At(2005, 5, 9), "май 09"},
      {"DDDD MMMM", At(2005, 8, 10), "среда август"},       // a weekday name is no day number
      {"DD YYYY MMMM", At(2005, 2, 1), "01 2005 февраль"},  // the year stands between
  };
  for (const Case& c : cases) Check(c);
}

TEST(DateFormat, QuotedTextAndOtherCharactersAreCopied) {
  const double t = At(2005, 8, 10, 12, 30);
  // An unclosed quote runs to the end of the format, so the DD inside it stays text. An empty pair
  // of quotes adds nothing.
  const Case cases[] = {
      {"\"Date: DD\"DD", t, "Date: DD10"},
      {"\"unclosed DD", t, "unclosed DD"},
      {"\"\"DD\"\"", t, "10"},
      {"DD г.", t, "10 г."},
      {"DD/MM", t, "10/08"},
      {"DD T C A", t, "10 T C A"},
      {"[HH]{NN}", t, "[12]{30}"},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
}  // namespace pt
