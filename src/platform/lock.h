// The one lock of the module (the log's): a critical section.
#pragma once

#include <mutex>

namespace pt {

class CriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::mutex mutex_;
};

}  // namespace pt
