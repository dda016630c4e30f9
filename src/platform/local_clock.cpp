/*
 * Takes one reading of the system's wall clock and splits it into local calendar fields, so date,
 * time and milliseconds belong to the same instant.
 */
#include "platform/local_clock.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <ctime>
#endif

namespace pt {

LocalDateTime LocalNow() {
  LocalDateTime now;
#ifdef _WIN32
  SYSTEMTIME local{};
  GetLocalTime(&local);
  now.year = local.wYear;
  now.month = local.wMonth;
  now.day = local.wDay;
  now.hour = local.wHour;
  now.minute = local.wMinute;
  now.second = local.wSecond;
  now.millisecond = local.wMilliseconds;
#else
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const time_t seconds = ts.tv_sec;
  tm local{};
  localtime_r(&seconds, &local);
  // tm counts years from 1900 and months from 0: 124 and 0 become year 2024, month 1.
  now.year = local.tm_year + 1900;
  now.month = local.tm_mon + 1;
  now.day = local.tm_mday;
  now.hour = local.tm_hour;
  now.minute = local.tm_min;
  now.second = local.tm_sec;
  now.millisecond = static_cast<int32_t>(ts.tv_nsec / 1000000L);
#endif
  if (now.second > 59) now.second = 59;
  return now;
}

}  // namespace pt
