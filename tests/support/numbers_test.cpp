/*
 * Checks how integers and money amounts are read from text, how money is written, and how a double
 * is rounded to money. Money is a 64-bit count of ten-thousandths, so 12.5 is 125000. The readers
 * return a flag and leave the output alone on refusal, which the tests see by presetting 999.
 * Writing and reading are also joined in a round trip that includes both ends of the range.
 */
#include "support/numbers.h"

#include <cstdio>
#include <limits>
#include <string>

#include "gtest/gtest.h"
#include "support/cp1251.h"

namespace pt {
namespace {

TEST(Numbers, IntegersThatAreRead) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  // Hexadecimal digits are taken as a 32-bit pattern, so $FFFFFFFF is -1 and $80000000 the lowest
  // value. A minus sign goes before the $ and negates: -$10 is -16.
  const Case cases[] = {
      {"0", 0},
      {"123", 123},
      {"-123", -123},
      {"+7", 7},
      {"007", 7},
      {"-0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"$1F", 31},
      {"0x1F", 31},
      {"0X1f", 31},
      {"$FFFFFFFF", -1},
      {"$80000000", std::numeric_limits<std::int32_t>::min()},
      {"-$10", -16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t value = 999;
    EXPECT_TRUE(TryParseInt(c.text, value));
    EXPECT_EQ(value, c.value);
    // The fallback 999 is none of the expected values, so getting it back would show up as a
    // refusal.
    EXPECT_EQ(ParseIntOr(c.text, 999), c.value);
  }
}

TEST(Numbers, EverythingElseIsRefused) {
  // Integers accept no blanks on either side, unlike money below. 2147483648 is one above the
  // range, and $100000000 needs 33 bits.
  const char* cases[] = {"",
                         " 1",
                         "1 ",
                         "1a",
                         "2147483648",
                         "-2147483649",
                         "$",
                         "0x",
                         "$100000000",
                         "1.0",
                         "--1",
                         "+",
                         "-",
                         "1e3",
                         "0x-1",
                         "x1F",
                         "\t5",
                         "1,5",
                         "99999999999999999999"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    std::int32_t value = 999;
    EXPECT_FALSE(TryParseInt(text, value));
    EXPECT_EQ(value, 999);
    EXPECT_EQ(ParseIntOr(text, -1), -1);
  }
}

TEST(Numbers, MoneyTextHasFiveDecimals) {
  struct Case {
    Money amount;
    const char* text;
  };
  // The fifth decimal is 0 because an amount holds only four. The sign must survive a whole part
  // of zero, as in -0.10000, and the lowest amount has no positive counterpart in 64 bits, so it
  // cannot simply be negated.
  const Case cases[] = {
      {125000, "12.50000"},
      {-1000, "-0.10000"},
      {0, "0.00000"},
      {1, "0.00010"},
      {-1, "-0.00010"},
      {10000, "1.00000"},
      {-10000, "-1.00000"},
      {std::numeric_limits<Money>::max(), "922337203685477.58070"},
      {std::numeric_limits<Money>::min(), "-922337203685477.58080"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MoneyToText(c.amount), c.text);
  }
}

TEST(Numbers, MoneyTextIsTheTrimmedFifteenPlaceFixedNumber) {
  // The step 997 shares no factor with 10000, so the fraction digits keep changing over the range
  // from -300 to 300.
  for (Money amount = -3000000; amount <= 3000000; amount += 997) {
    char buf[64];
    // The width of 15 pads short numbers with blanks on the left, which Trim removes before the
    // comparison.
    std::snprintf(buf, sizeof buf, "%15.5f", static_cast<double>(amount) / 10000.0);
    ASSERT_EQ(MoneyToText(amount), Trim(buf)) << amount;
  }
}

TEST(Numbers, MoneyThatIsRead) {
  struct Case {
    const char* text;
    Money amount;
  };
  // Digits past the fourth decimal are rounded: 0.00005 is half a unit and gives 1, 0.00015 is 1.5
  // units and gives 2, 0.000049999 gives 0. 12345678901234.5678 has more digits than a double can
  // hold, so going through one would change the amount.
  const Case cases[] = {
      {"12.5", 125000},
      {"12.50000", 125000},
      {"-0.1", -1000},
      {"-0.10000", -1000},
      {"1.5E2", 1500000},
      {"1.5e-2", 150},
      {"25E-1", 25000},
      {"  3 ", 30000},
      {".5", 5000},
      {"5.", 50000},
      {"+2", 20000},
      {"0", 0},
      {"-0", 0},
      {"0.00005", 1},  // half a unit goes away from zero
      {"-0.00005", -1},
      {"0.000049999", 0},
      {"0.00015", 2},
      {"1E-10", 0},
      {"0.000000000000000000000000006", 0},
      {"12345678901234.5678", 123456789012345678},
      {"922337203685477.5807", std::numeric_limits<Money>::max()},
      {"-922337203685477.5808", std::numeric_limits<Money>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Money amount = 999;
    EXPECT_TRUE(TryParseMoney(c.text, amount));
    EXPECT_EQ(amount, c.amount);
  }
}

TEST(Numbers, MoneyThatIsRefused) {
  // 922337203685477.5808 is one unit too large here, though the same digits with a minus sign are
  // accepted. Outer blanks are allowed, but a tab, or a blank with no digits, is not.
  const char* cases[] = {"",
                         " ",
                         "abc",
                         "1,5",
                         "1.2.3",
                         "1e",
                         "1e+",
                         "e5",
                         ".",
                         "-",
                         "1 2",
                         "0x10",
                         "1.5E2x",
                         "\t1",
                         "1e20",
                         "922337203685477.5808",
                         "99999999999999999999",
                         "--1",
                         "1..",
                         "1e5.5"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    Money amount = 999;
    EXPECT_FALSE(TryParseMoney(text, amount));
    EXPECT_EQ(amount, 999);
  }
}

TEST(Numbers, MoneyTextReadsBackUnchanged) {
  const Money amounts[] = {0,
                           1,
                           -1,
                           125000,
                           -1000,
                           99999,
                           123456789012345678,
                           std::numeric_limits<Money>::max(),
                           std::numeric_limits<Money>::min()};
  for (Money amount : amounts) {
    SCOPED_TRACE(amount);
    Money back = 999;
    ASSERT_TRUE(TryParseMoney(MoneyToText(amount), back));
    EXPECT_EQ(back, amount);
  }
}

TEST(Numbers, RoundingToWholeUnits) {
  struct Case {
    double units;
    Money amount;
  };
  // 0.03125 is 1/32, which a double holds exactly, so its 312.5 units are a true half. NaN gives
  // 0, and values beyond the range stop at its nearest end instead of overflowing.
  const Case cases[] = {
      {12.5, 125000},
      {-0.1, -1000},
      {1.23456, 12346},
      {-1.23454, -12345},
      {0.03125, 313},  // 312.5 units exactly: away from zero
      {-0.03125, -313},
      {0.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {1e300, std::numeric_limits<Money>::max()},
      {-1e300, std::numeric_limits<Money>::min()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    EXPECT_EQ(RoundMoney(c.units), c.amount);
  }
}

}  // namespace
}  // namespace pt
