/*
 * Keeps the installed timer port, with a shared manual port to fall back on, and simulates time
 * for manual ports. Advance jumps from one due moment to the next.
 */
#include "platform/timer.h"

#include <utility>

namespace pt {
namespace {

ManualTimerPort& SharedManualPort() {
  static ManualTimerPort port;
  return port;
}

tTimerPort* gPort = nullptr;

}  // namespace

tTimerPort& TimerPort() {
  return gPort != nullptr ? *gPort : SharedManualPort();
}

tTimerPort* SetTimerPort(tTimerPort* port) {
  return std::exchange(gPort, port);
}

int32_t ManualTimerPort::StartTimer(int32_t intervalMs, Tick tick) {
  const int32_t id = ++lastId_;
  // With an interval of 0 the due time would never pass the end of Advance, whose loop would then
  // not finish.
  const int32_t interval = intervalMs > 0 ? intervalMs : 1;
  timers_[id] = Timer{interval, now_ + interval, std::move(tick)};
  return id;
}

void ManualTimerPort::StopTimer(int32_t id) {
  timers_.erase(id);
}

void ManualTimerPort::Advance(int64_t ms) {
  const int64_t end = now_ + (ms > 0 ? ms : 0);
  for (;;) {
    // The earliest due timer, first started first on a tie.
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->second.due <= end && (next == timers_.end() || it->second.due < next->second.due)) {
        next = it;
      }
    }
    if (next == timers_.end()) break;
    now_ = next->second.due;
    // Rescheduled before the tick, which may erase this entry. An interval of 10 started at 0
    // ticks at 10 and 20 during Advance(25), leaving it due at 30.
    next->second.due += next->second.interval;
    Tick tick = next->second.tick;  // the tick may stop (erase) its own timer
    tick();
  }
  now_ = end;
}

}  // namespace pt
