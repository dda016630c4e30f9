/*
 * Checks that Now() follows the innermost living ScopedFakeClock and otherwise gives the local
 * time in days.
 */
#include "support/clock.h"

#include <cmath>
#include <ctime>

#include "gtest/gtest.h"
#include "support/date_time.h"

namespace pt {
namespace {

TEST(Clock, FakeTimeWhileAliveAndNestedFakesRestoreTheOuter) {
  {
    ScopedFakeClock outer(38574.5);
    EXPECT_EQ(Now(), 38574.5);
    {
      ScopedFakeClock inner(100.25);
      EXPECT_EQ(Now(), 100.25);
      inner.Set(200.75);
      EXPECT_EQ(Now(), 200.75);
    }
    EXPECT_EQ(Now(), 38574.5);
    outer.Set(-1.25);
    EXPECT_EQ(Now(), -1.25);
  }
  // The faked values are all below 40000, so a fake left in force would fail here.
  EXPECT_GT(Now(), 40000.0);  // the real clock again
}

TEST(Clock, RealTimeIsTheLocalTimeWithMilliseconds) {
  const time_t before = time(nullptr);
  const double now = Now();
  tm local{};
  localtime_r(&before, &local);
  double expected = 0;
  ASSERT_TRUE(
      TryEncodeDateTime({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                         local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, 0},
                        expected));
  // `before` was read first and holds whole seconds, so now cannot be earlier; 3 seconds leave
  // room for the dropped fraction and the calls between.
  EXPECT_GE(now, expected);
  EXPECT_LT(std::fabs(now - expected), 3.0 / kSecondsPerDay);
}

}  // namespace
}  // namespace pt
