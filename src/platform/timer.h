// Repeating timers for the module's windows (a dialog's one-second countdown, a form's timers).
// The window layer installs a port that runs them on the event loop; ManualTimerPort runs them
// only when a test advances its time, so countdowns are tested without waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace pt {

class tTimerPort {
 public:
  using Tick = std::function<void()>;
  virtual ~tTimerPort() = default;
  // Starts a timer that calls `tick` every `intervalMs` milliseconds until stopped; answers its
  // id (above 0).
  virtual int32_t StartTimer(int32_t intervalMs, Tick tick) = 0;
  // Stops a timer; unknown ids and 0 are ignored. A tick may stop its own timer.
  virtual void StopTimer(int32_t id) = 0;
};

// The installed port; a shared manual port while none is installed.
tTimerPort& TimerPort();
// Installs `port` (none: back to the shared manual port) and answers the one installed before.
tTimerPort* SetTimerPort(tTimerPort* port);

// Timers that fire only from Advance, in due order; ticks may start and stop timers.
class ManualTimerPort : public tTimerPort {
 public:
  int32_t StartTimer(int32_t intervalMs, Tick tick) override;
  void StopTimer(int32_t id) override;
  // Moves the manual time on by `ms`, running every tick that falls due on the way.
  void Advance(int64_t ms);
  int64_t Elapsed() const { return now_; }
  size_t Running() const { return timers_.size(); }

 private:
  struct Timer {
    int32_t interval;
    int64_t due;
    Tick tick;
  };
  std::map<int32_t, Timer> timers_;
  int32_t lastId_ = 0;
  int64_t now_ = 0;
};

// Installs a manual port for its lifetime.
class ScopedManualTimers : public ManualTimerPort {
 public:
  ScopedManualTimers() : previous_(SetTimerPort(this)) {}
  ~ScopedManualTimers() override { SetTimerPort(previous_); }
  ScopedManualTimers(const ScopedManualTimers&) = delete;
  ScopedManualTimers& operator=(const ScopedManualTimers&) = delete;

 private:
  tTimerPort* previous_;
};

}  // namespace pt
