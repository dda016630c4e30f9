// The timer port on Qt's event loop: each timer is a QTimer ticking while the loop runs.
#pragma once

#include <QTimer>
#include <map>
#include <memory>

#include "platform/timer.h"

namespace pt {

class QtTimerPort : public tTimerPort {
 public:
  int32_t StartTimer(int32_t intervalMs, Tick tick) override;
  void StopTimer(int32_t id) override;

 private:
  std::map<int32_t, std::unique_ptr<QTimer>> timers_;
  int32_t lastId_ = 0;
};

}  // namespace pt
