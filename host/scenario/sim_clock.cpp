#include "scenario/sim_clock.h"

#include <dlfcn.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace {

std::atomic<bool> gActive{false};
std::atomic<int64_t> gSeconds{0};

using ClockFn = int (*)(clockid_t, timespec*);

// The C library's clock_gettime (or a sanitizer's interceptor in front of it).
ClockFn RealClock() {
  static const ClockFn real = reinterpret_cast<ClockFn>(dlsym(RTLD_NEXT, "clock_gettime"));
  return real;
}

int RealClockGettime(clockid_t id, timespec* ts) {
  if (ClockFn real = RealClock(); real != nullptr) return real(id, ts);
  return static_cast<int>(syscall(SYS_clock_gettime, id, ts));
}

}  // namespace

// The process's clock_gettime: the simulated time for the wall clock while a scenario's clock
// runs, the C library's otherwise. Every other clock (monotonic, CPU time) is the real one.
extern "C" int clock_gettime(clockid_t id, timespec* ts) noexcept {
  if (gActive.load(std::memory_order_acquire) &&
      (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE)) {
    ts->tv_sec = static_cast<time_t>(gSeconds.load(std::memory_order_relaxed));
    ts->tv_nsec = 0;
    return 0;
  }
  return RealClockGettime(id, ts);
}

namespace pt::host {

SimulatedClock::SimulatedClock(int64_t epochSeconds) {
  if (gActive.exchange(true)) throw std::logic_error("a simulated clock runs already");
  gSeconds.store(epochSeconds);
}

SimulatedClock::~SimulatedClock() {
  gActive.store(false, std::memory_order_release);
}

void SimulatedClock::Advance(int64_t seconds) {
  if (seconds > 0) gSeconds.fetch_add(seconds);
}

int64_t SimulatedClock::EpochSeconds() const {
  return gSeconds.load();
}

bool SimulatedClock::Active() {
  return gActive.load();
}

int64_t SimulatedClock::RealEpochSeconds() {
  timespec ts{};
  RealClockGettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec);
}

std::optional<int64_t> SimulatedClock::ParseLocal(const std::string& text) {
  int day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  int used = 0;
  const int n = std::sscanf(text.c_str(), "%2d.%2d.%4d %2d:%2d%n:%2d%n", &day, &month, &year, &hour,
                            &minute, &used, &second, &used);
  if (n < 5 || static_cast<size_t>(used) != text.size()) return std::nullopt;
  if (year < 1971 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
    return std::nullopt;
  }
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  const time_t t = mktime(&local);
  // 31 February and the like come back as another day: not a date.
  if (t == static_cast<time_t>(-1) || local.tm_mday != day || local.tm_mon != month - 1) {
    return std::nullopt;
  }
  return static_cast<int64_t>(t);
}

}  // namespace pt::host
