// The system's local date and time to the millisecond: clock_gettime and localtime_r here,
// GetLocalTime on Windows.
#pragma once

#include <cstdint>

namespace pt {

struct LocalDateTime {
  int32_t year = 0, month = 0, day = 0;
  int32_t hour = 0, minute = 0, second = 0, millisecond = 0;
};

// Now in local time; a leap second stays in its minute (second 59).
LocalDateTime LocalNow();

}  // namespace pt
