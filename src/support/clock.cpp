#include "support/clock.h"

#include <ctime>

#include "support/date_time.h"

namespace pt {
namespace {

bool gFakeActive = false;
double gFakeTime = 0;

double SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t seconds = ts.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  double date = 0;
  if (!TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date)) return 0;
  const int second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second stays in its minute
  const long ms =
      ((local.tm_hour * 60L + local.tm_min) * 60L + second) * 1000L + ts.tv_nsec / 1000000L;
  return date + static_cast<double>(ms) / kMillisecondsPerDay;
}

}  // namespace

double Now() {
  return gFakeActive ? gFakeTime : SystemNow();
}

ScopedFakeClock::ScopedFakeClock(double time) : outerActive_(gFakeActive), outerTime_(gFakeTime) {
  gFakeActive = true;
  gFakeTime = time;
}

ScopedFakeClock::~ScopedFakeClock() {
  gFakeActive = outerActive_;
  gFakeTime = outerTime_;
}

void ScopedFakeClock::Set(double time) {
  gFakeTime = time;
}

}  // namespace pt
