#include "ui/qt_timer_port.h"

#include <utility>

namespace pt {

int32_t QtTimerPort::StartTimer(int32_t intervalMs, Tick tick) {
  const int32_t id = ++lastId_;
  auto timer = std::make_unique<QTimer>();
  timer->setInterval(intervalMs > 0 ? intervalMs : 1);
  QObject::connect(timer.get(), &QTimer::timeout, [tick = std::move(tick)] { tick(); });
  timer->start();
  timers_[id] = std::move(timer);
  return id;
}

void QtTimerPort::StopTimer(int32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  // A tick may stop its own timer: the timer goes once control is back in the loop.
  it->second->stop();
  it->second.release()->deleteLater();
  timers_.erase(it);
}

}  // namespace pt
