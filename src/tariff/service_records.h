// The query records of the tariff service (one charged conversation), written down once: size,
// function number and the offset of every field, counted from the first byte of the query record
// (the 48-byte query header included). The service, its tests and fake tariff subsystems use them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pt::service_records {

constexpr size_t kTariffNumberChars = 64;
constexpr size_t kServicesChars = 1024;

// Opening a service.
namespace open {
constexpr int32_t kFunction = 30;
constexpr size_t kSize = 1328;
constexpr size_t kMode = 48;
constexpr size_t kTariffKind = 52;
constexpr size_t kTime = 56;  // cut to the second
constexpr size_t kTariffNumber = 64;
constexpr size_t kServices = 133;
constexpr size_t kChannel = 1162;
constexpr size_t kServiceId = 1166;         // out
constexpr size_t kUpdatePeriod = 1170;      // out
constexpr size_t kAnswer3 = 1174;           // out
constexpr size_t kAnswer4 = 1178;           // out
constexpr size_t kPermittedSeconds = 1182;  // out
constexpr size_t kCalledNumber = 1190;
constexpr size_t kCalledNumberChars = 64;
static_assert(kTariffNumber + kTariffNumberChars + 1 <= kServices);
static_assert(kServices + kServicesChars + 1 <= kChannel);
static_assert(kCalledNumber + kCalledNumberChars + 1 <= kSize);
}  // namespace open

// Starting the charging.
namespace start {
constexpr int32_t kFunction = 40;
constexpr size_t kSize = 1194;
constexpr size_t kServiceId = 48;
constexpr size_t kStartTime = 52;  // -1.0 for a reservation, else now cut to the second
constexpr size_t kChannel = 60;
constexpr size_t kZero = 64;
constexpr size_t kTime = 68;  // cut to the second
constexpr size_t kValue = 76;
constexpr size_t kTariffNumber = 80;
constexpr size_t kServices = 149;
constexpr size_t kAnswer3 = 1178;           // out
constexpr size_t kAnswer4 = 1182;           // out
constexpr size_t kPermittedSeconds = 1186;  // out
constexpr double kReserveOnly = -1.0;
static_assert(kTariffNumber + kTariffNumberChars + 1 <= kServices);
static_assert(kServices + kServicesChars + 1 <= kAnswer3);
static_assert(kPermittedSeconds + 4 <= kSize);
}  // namespace start

// Bringing the charging up to date while the talk runs.
namespace update {
constexpr int32_t kFunction = 50;
constexpr size_t kSize = 1146;
constexpr size_t kServiceId = 48;
constexpr size_t kDuration = 52;
constexpr size_t kTime = 56;  // now cut to the second
constexpr size_t kFix = 64;   // byte
constexpr size_t kLastTime = 65;
constexpr size_t kServices = 73;
constexpr size_t kValue = 1102;
constexpr size_t kAnswer3 = 1110;           // out
constexpr size_t kAnswer4 = 1114;           // out
constexpr size_t kPermittedSeconds = 1118;  // out
constexpr size_t kCost = 1126;              // out, money
constexpr size_t kAnswer5 = 1134;           // out
constexpr size_t kZero = 1138;
static_assert(kServices + kServicesChars + 1 <= kValue);
static_assert(kZero + 4 <= kSize);
}  // namespace update

// Closing the service.
namespace finish {
constexpr int32_t kFunction = 60;
constexpr size_t kSize = 1270;
constexpr size_t kServiceId = 48;
constexpr size_t kDuration = 52;
constexpr size_t kTime = 56;  // the last update's time for its duration, else now to the second
constexpr size_t kCloseCode = 64;
constexpr size_t kValue = 68;
constexpr size_t kServices = 72;
constexpr size_t kCost = 1105;     // out, money
constexpr size_t kAnswer5 = 1113;  // out
constexpr size_t kZero = 1121;
constexpr size_t kChargeValue = 1129;  // 8 bytes, as the call gave them
constexpr size_t kEndTime = 1137;
constexpr size_t kChargeNumber = 1145;
constexpr size_t kZeroArea = 1149;
constexpr size_t kZeroAreaSize = 16;
static_assert(kServices + kServicesChars + 1 <= kCost);
static_assert(kZeroArea + kZeroAreaSize <= kSize);
}  // namespace finish

}  // namespace pt::service_records
