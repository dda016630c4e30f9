/*
 * Answers either the system time or a file-wide fake. Each fake saves the state it finds and
 * restores it, so fakes must end in reverse order of creation.
 */
#include "support/clock.h"

#include "platform/local_clock.h"
#include "support/date_time.h"

namespace pt {
namespace {

bool gFakeActive = false;
double gFakeTime = 0;

double SystemNow() {
  const LocalDateTime local = LocalNow();
  double date = 0;
  if (!TryEncodeDate(local.year, local.month, local.day, date)) return 0;
  // 06:00:00.000 gives 360 minutes, 21600 seconds and 21600000 ms, a quarter of a day.
  const long ms =
      ((local.hour * 60L + local.minute) * 60L + local.second) * 1000L + local.millisecond;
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
