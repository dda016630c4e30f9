// The current local date-time as the module sees it. Tests replace it with a fixed value through
// ScopedFakeClock, so logs, history times and tariff times can be checked exactly.
#pragma once

namespace pt {

// Local time now, in days since 30 December 1899, to the millisecond; the fake time while a
// ScopedFakeClock is alive.
double Now();

// While alive, Now() answers the given time. Nested fakes restore the outer one when they end.
// Meant for the module's single thread.
class ScopedFakeClock {
 public:
  explicit ScopedFakeClock(double time);
  ScopedFakeClock(const ScopedFakeClock&) = delete;
  ScopedFakeClock& operator=(const ScopedFakeClock&) = delete;
  ~ScopedFakeClock();

  void Set(double time);

 private:
  bool outerActive_;
  double outerTime_;
};

}  // namespace pt
