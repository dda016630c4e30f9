/*
 * Checks Format, which fills printf-like conversions from a list of typed arguments. Check
 * converts the format to Windows-1251 and the result back to UTF-8, so Cyrillic cases can be
 * written as plain literals. The tables go from single conversions to argument indexes, then to
 * templates that combine Format with FormatDateTime, and end with the errors and the lifetime of
 * text arguments.
 */
#include "support/format.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "support/cp1251.h"
#include "support/date_format.h"
#include "support/date_time.h"

namespace pt {
namespace {

std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

struct Case {
  const char* format;  // UTF-8
  std::vector<FormatArg> args;
  const char* text;  // UTF-8
};

void Check(const Case& c) {
  SCOPED_TRACE(c.format);
  EXPECT_EQ(Cp1251ToUtf8(Format(W(c.format), c.args)), c.text);
}

TEST(Format, Integers) {
  // The precision is a minimum number of digits without the sign, so -5 with .3 gives -005 and 123
  // with .2 is not cut. %u and %x keep the argument's own width: -1 gives 32 bits as an int and 64
  // bits as an int64. A star takes the number from the argument list, and a negative width aligns
  // left.
  const Case cases[] = {
      {"%d", {5}, "5"},
      {"%2.2d", {5}, "05"},
      {"%2.2d", {123}, "123"},
      {"%.3d", {-5}, "-005"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%-6.3d|", {-7}, "-007  |"},
      {"%d", {std::numeric_limits<std::int32_t>::min()}, "-2147483648"},
      {"%d", {std::int64_t{-9000000000}}, "-9000000000"},
      {"%d", {std::uint32_t{4000000000u}}, "4000000000"},
      {"%u", {-1}, "4294967295"},
      {"%u", {std::int64_t{-1}}, "18446744073709551615"},
      {"%x", {255}, "ff"},
      {"%X", {255}, "FF"},
      {"%.4x", {255}, "00ff"},
      {"%x", {-1}, "ffffffff"},
      {"%D %U", {3, 4}, "3 4"},
      {"%*d|", {5, 42}, "   42|"},
      {"%*d|", {-5, 42}, "42   |"},
      {"%.*d", {3, 7}, "007"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Format, TextsAndFloats) {
  // For texts the precision is a maximum length; for floats it is the number of decimals, 2 when
  // absent. A negative value that rounds to zero loses its minus sign.
  const Case cases[] = {
      {"%s", {"abc"}, "abc"},
      {"%5s|", {"abc"}, "  abc|"},
      {"%-5s|", {"abc"}, "abc  |"},
      {"%.2s", {"abc"}, "ab"},
      {"%-25s %s", {W("МОСКВА"), "495"}, "МОСКВА                    495"},
      {"%4sм.%2sс.", {"", ""}, "    м.  с."},
      {"%4dм.%2dс.", {2, 5}, "   2м. 5с."},
      {"(%s)%10s -> %s", {"495", W("МОСКВА"), "123"}, "(495)    МОСКВА -> 123"},
      {"%s", {std::string("owned")}, "owned"},
      {"%f", {3.14159}, "3.14"},
      {"%.3f", {2.5}, "2.500"},
      {"%8.1f|", {-2.25}, "    -2.3|"},  // an exact half goes away from zero
      {"%.2f", {0.125}, "0.13"},
      {"%.2f", {2.675}, "2.67"},  // stored as 2.67499999...
      {"%.3f", {9.9996}, "10.000"},
      {"%.0f", {0.5}, "1"},
      {"%.0f", {7.0}, "7"},
      {"%.2f", {1e20}, "100000000000000000000.00"},
      {"%.4f", {0.00001}, "0.0000"},
      {"%.4f", {0.00005}, "0.0001"},
      {"%f", {0.0}, "0.00"},
      {"%.2f", {-0.001}, "0.00"},
      {"%f", {std::numeric_limits<double>::infinity()}, "INF"},
      {"100%% %s%%", {"x"}, "100% x%"},
      {"no conversions", {}, "no conversions"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Format, IndexNamesTheArgumentAndTheNextOnesFollowIt) {
  // An index moves the position for the conversions after it. In "%d %0:d %d" the first takes
  // argument 0, the index goes back to 0, and the last one continues with argument 1, giving 1 1
  // 2. With a star the index itself is an argument: 2 selects the 20.
  const Case cases[] = {
      {"%1:d %0:d", {1, 2}, "2 1"},    {"%1:d %d", {1, 2, 3}, "2 3"},
      {"%d %0:d %d", {1, 2}, "1 1 2"}, {"%2:-4d|", {1, 2, 3}, "3   |"},
      {"%*:d", {2, 10, 20}, "20"},
  };
  for (const Case& c : cases) Check(c);
}

TEST(Format, OrderedDurationByIndex) {
  // The four integers a duration template gets: d, d div 3600, (d mod 3600) div 60, d mod 60.
  const int d = 3725;
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds. Arguments that a template does not use are
  // no error, so a template may pick the ones it needs.
  const std::vector<FormatArg> args = {d, d / 3600, d % 3600 / 60, d % 60};
  EXPECT_EQ(Format("%1:d:%2:2.2d:%3:2.2d", args), "1:02:05");
  EXPECT_EQ(Format("%d", args), "3725");
}

TEST(Format, ShortTalkInfoIsADateTimePassThenANumberPass) {
  double talk = 0;
  ASSERT_TRUE(TryEncodeDateTime({2001, 9, 24, 17, 10, 0, 0}, talk));
  const int t = 185;
  // The date pass has to come first: it removes the quotes and copies %4d and %2.2d untouched for
  // Format to fill. 185 seconds then give 3 and 05.
  const std::string dated =
      FormatDateTime(W("\"Разговор %4d:%2.2dс. \"DD\".\"MM\".\"YYYY HH\":\"NN"), talk);
  EXPECT_EQ(Cp1251ToUtf8(Format(dated, {t / 60, t % 60})), "Разговор    3:05с. 24.09.2001 17:10");
}

TEST(Format, InterfaceTexts) {
  const std::string unknown = W("Неизвестная ошибка. Error: %d(0x%x)");
  EXPECT_EQ(Cp1251ToUtf8(Format(unknown, {255, 255})), "Неизвестная ошибка. Error: 255(0xff)");
  EXPECT_EQ(Cp1251ToUtf8(Format(unknown, {-2, -2})), "Неизвестная ошибка. Error: -2(0xfffffffe)");
  EXPECT_EQ(Cp1251ToUtf8(Format(PT_W1251("Опер:.%s, Заказ № %s"), {"12", "345"})),
            "Опер:.12, Заказ № 345");
  EXPECT_EQ(Cp1251ToUtf8(Format(PT_W1251("Зависших объектов: %d"), {3})), "Зависших объектов: 3");
}

TEST(Format, MismatchesAndBadSyntaxThrowConvertError) {
  // Types are not converted: %f refuses an integer and %d refuses a float or a text of digits.
  // Indexes count from zero, so %2:d is past the end of two arguments. An incomplete conversion or
  // an excessive width is an error too.
  const Case cases[] = {
      {"%s", {5}, ""},       {"%d", {"x"}, ""},    {"%d", {1.5}, ""}, {"%x", {1.5}, ""},
      {"%u", {"1"}, ""},     {"%f", {5}, ""},      {"%f", {"5"}, ""}, {"%d", {}, ""},
      {"%d %d", {1}, ""},    {"%2:d", {1, 2}, ""}, {"%", {1}, ""},    {"%5", {1}, ""},
      {"abc %-", {1}, ""},   {"%q", {1}, ""},      {"%e", {1.0}, ""}, {"%1:", {1, 2}, ""},
      {"%*d", {"5", 1}, ""}, {"%5-d", {1}, ""},    {"%.", {1}, ""},   {"%99999999d", {1}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_THROW(Format(c.format, c.args), ConvertError);
  }
  try {
    Format("%s", {5});
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("%s"), std::string::npos);
  }
}

TEST(Format, OwnedTextsOutliveTheirSource) {
  std::vector<FormatArg> args;
  // The strings are temporaries that are gone before Format runs, so an argument that merely
  // pointed at them would dangle. Growing the vector also relocates the arguments already stored.
  args.push_back(std::string("first, a text long enough to live on the heap"));
  args.push_back(std::string("second"));
  args.push_back(args[0]);  // copies keep their own text
  EXPECT_EQ(Format("%s|%s|%s", args),
            "first, a text long enough to live on the heap|second|first, a text long enough to "
            "live on the heap");
}

}  // namespace
}  // namespace pt
