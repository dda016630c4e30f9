// The one lock of the module (the log's): a critical section (a CRITICAL_SECTION on Windows).
#pragma once

#ifndef _WIN32
#include <mutex>
#endif

namespace pt {

class CriticalSection {
 public:
#ifdef _WIN32
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void Enter();
  void Leave();
#else
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
#endif
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
#ifdef _WIN32
  // Room for the system's CRITICAL_SECTION (lock.cpp checks that it fits).
  alignas(void*) unsigned char section_[8 * sizeof(void*)];
#else
  std::mutex mutex_;
#endif
};

}  // namespace pt
