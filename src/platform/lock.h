// The one lock of the module (the log's): a critical section (a CRITICAL_SECTION on Windows).
#pragma once

#ifndef _WIN32
#include <mutex>
#endif

namespace pt {

#ifdef _WIN32
class CriticalSection {
 public:
  CriticalSection();
  ~CriticalSection();
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;
  void Enter();
  void Leave();
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  // Room for the system's CRITICAL_SECTION (lock.cpp checks that it fits).
  alignas(void*) unsigned char section_[8 * sizeof(void*)];
};
#else
class CriticalSection {
 public:
  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  void lock() { Enter(); }
  void unlock() { Leave(); }

 private:
  std::mutex mutex_;
};
#endif

}  // namespace pt
