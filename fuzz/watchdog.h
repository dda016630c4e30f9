// Inputs that run too long. libFuzzer reports such an input from a signal handler that allocates,
// which in the speed build (no AddressSanitizer) deadlocks when the signal lands inside glibc's
// malloc, and the input is lost; and it times inputs on the wall clock, which the scenario target
// turns off. The watchdog keeps a copy of the running input; when one runs past
// PT_FUZZ_WATCHDOG_SECONDS (60) on the monotonic clock, it writes it to PT_FUZZ_ARTIFACTS +
// "watchdog-timeout-PID" with write(2) alone and ends the process with status 70.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>

namespace pt::fuzz {

class Watchdog {
 public:
  // Around each input; an input larger than the copy kept is watched without its bytes.
  static void Begin(const uint8_t* data, size_t size) {
    static const bool started = Start();
    (void)started;
    const size_t n = size <= sizeof buffer_ ? size : 0;
    std::memcpy(buffer_, data, n);
    size_.store(n);
    since_.store(Now());
    running_.store(true);
  }
  static void End() { running_.store(false); }

 private:
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  static bool Start() {
    const char* seconds = getenv("PT_FUZZ_WATCHDOG_SECONDS");
    const int64_t limit = seconds != nullptr && atoi(seconds) > 0 ? atoi(seconds) : 60;
    const char* folder = getenv("PT_FUZZ_ARTIFACTS");
    path_ = std::string(folder != nullptr ? folder : "") + "watchdog-timeout-" +
            std::to_string(getpid());
    std::thread([limit] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (running_.load() && Now() - since_.load() > limit) Fire();
      }
    }).detach();
    return true;
  }

  // Async-signal-safe calls only: the stuck thread may hold the allocator's lock.
  static void Fire() {
    static const char kSaid[] =
        "\n==watchdog== an input ran past PT_FUZZ_WATCHDOG_SECONDS; kept in ";
    (void)!write(2, kSaid, sizeof kSaid - 1);
    (void)!write(2, path_.data(), path_.size());
    (void)!write(2, "\n", 1);
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      (void)!write(fd, buffer_, size_.load());
      close(fd);
    }
    _exit(70);
  }

  static inline uint8_t buffer_[1 << 20];
  static inline std::atomic<size_t> size_{0};
  static inline std::atomic<int64_t> since_{0};
  static inline std::atomic<bool> running_{false};
  static inline std::string path_;
};

}  // namespace pt::fuzz
