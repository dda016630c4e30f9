// FakeBlank: a blank as the tariff objects see it, with a database key and the tariff answers
// the host keeps for it; and the times the tariff tests use.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "support/date_time.h"
#include "wire/record.h"

namespace pt::fake {

struct FakeBlank {
  int64_t key = MakeDbKey(77, 3);  // record 77 in database 3
  int32_t tarError = 0;
  int32_t tarParam = -1;
  std::string tarCode;
  int keyReads = 0;

  int64_t GetDbKey() {
    ++keyReads;
    return key;
  }
  int32_t GetTarErrorCode() { return tarError; }
  int32_t GetTarParam() { return tarParam; }
  std::string GetTarCode() { return tarCode; }
};

// The halves the host sees for FakeBlank's default key.
constexpr int32_t kKeyLo = 77;
constexpr int32_t kKeyHi = 3;

// 15 March 2024 at the given time of day.
inline double At(int hour, int minute, int second, int millisecond = 0) {
  double t = 0;
  TryEncodeDateTime({2024, 3, 15, hour, minute, second, millisecond}, t);
  return t;
}
// The roundings as the tariff subsystem expects them.
inline double MinuteMiddle(double t) {
  return (std::trunc(t * 1440.0) + 0.5) / 1440.0;
}
inline double ToSecond(double t) {
  return std::trunc(t * 86400.0) / 86400.0;
}

}  // namespace pt::fake
