/*
 * Checks the duration text of minutes and seconds in both directions: ParseDuration reads it,
 * giving -1 for text it can't read, and DurationText writes it with padding.
 */
#include "support/duration.h"

#include <string>

#include "gtest/gtest.h"
#include "support/cp1251.h"

namespace pt {
namespace {

std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

TEST(Duration, ParseDuration) {
  struct Case {
    const char* text;  // UTF-8
    int32_t seconds;
  };
  // Blank numbers count as zero, but both unit marks must be present and Cyrillic. The largest
  // case is 35791394 * 60 + 7 = 2147483647, and one second more is refused.
  const Case cases[] = {
      {"  12м.30с.", 750},
      {"    м.  с.", 0},
      {"  12м.  с.", 720},
      {"   0м.90с.", 90},
      {"   2м. 5с.", 125},
      {"м.с.", 0},
      {"  12м.30", -1},
      {"  12м.", -1},
      {"  1Aм.30с.", -1},
      {"   1м.3xс.", -1},
      {"1 2м.30с.", -1},
      {"  12 30с.", -1},
      {"", -1},
      {"  12m.30s.", -1},
      {"   0м. 1с. 5с.", 1},
      {"35791394м. 7с.", 2147483647},  // the largest that fits
      {"35791394м. 8с.", -1},          // past the int32 range: unreadable, not wrapped
      {"2000000000м. 0с.", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDuration(W(c.text)), c.seconds);
  }
}

TEST(Duration, TextOfSeconds) {
  struct Case {
    int32_t seconds;
    const char* text;  // UTF-8
  };
  const Case cases[] = {
      {125, "   2м. 5с."}, {-1, "    м.  с."},     {0, "   0м. 0с."},       {750, "  12м.30с."},
      {59, "   0м.59с."},  {599999, "9999м.59с."}, {600000, "10000м. 0с."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    EXPECT_EQ(DurationText(c.seconds), W(c.text));
    // A negative count is left out because it is written with blank numbers, which read back as 0
    // and not as -1.
    if (c.seconds >= 0) {
      EXPECT_EQ(ParseDuration(DurationText(c.seconds)), c.seconds) << "reads back";
    }
  }
}

}  // namespace
}  // namespace pt
