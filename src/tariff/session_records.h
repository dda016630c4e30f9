// The query records of the tariff session, written down once: size, function number and the
// offset of every field, counted from the first byte of the query record (the 48-byte query
// header included). The session, its tests and any fake tariff subsystem read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "wire/host_gate.h"

namespace pt::session_records {

// Texts take their capacity in characters plus one byte for the terminating zero.
constexpr size_t kTariffNumberChars = 64;
constexpr size_t kServicesChars = 1024;

// Opening the blank's tariff context.
namespace open {
constexpr int32_t kFunction = 20;
constexpr size_t kSize = 137;
constexpr size_t kTime = 48;        // date-time, as given
constexpr size_t kMode = 56;        // 1 open for queries, 0 open for charging
constexpr size_t kBlankType = 60;   // int32
constexpr size_t kZeroByte = 64;    // byte 0
constexpr size_t kZero = 97;        // int32 0
constexpr size_t kFour1 = 109;      // int32 4
constexpr size_t kFour2 = 113;      // int32 4
constexpr size_t kElementAt = 117;  // int32: offset of the element
constexpr size_t kElement = 133;    // int32 0
constexpr int32_t kFour = 4;
static_assert(kElement + 4 == kSize);
}  // namespace open

// Identifying the calling point of a call.
namespace calling_point {
constexpr int32_t kFunction = 5;
constexpr size_t kSize = 263;
constexpr size_t kTime = 48;
constexpr size_t kCategory = 56;
constexpr size_t kChannel = 60;
constexpr size_t kCallingNumber = 64;
constexpr size_t kCallingNumberChars = 32;
constexpr size_t kParameter = 101;
constexpr size_t kLineParam = 105;
constexpr size_t kRouteText = 109;
constexpr size_t kRouteTextChars = 64;
constexpr size_t kSpare = 178;
constexpr size_t kTariffParam = 182;  // out
constexpr size_t kTariffCode = 190;   // out
constexpr size_t kTariffCodeChars = 65;
static_assert(kCallingNumber + kCallingNumberChars + 1 <= kParameter);
static_assert(kRouteText + kRouteTextChars + 1 <= kSpare);
static_assert(kTariffCode + kTariffCodeChars <= kSize);
}  // namespace calling_point

// The session's own information record, sent as it stands.
namespace session_info {
constexpr int32_t kFunction = 21;
constexpr size_t kSize = 109;
static_assert(kSize >= kQueryHeaderSize);
}  // namespace session_info

// The catalogue of services and service notes.
namespace service_list {
constexpr int32_t kFunction = 70;
constexpr size_t kSize = 7660;
constexpr size_t kBlankType = 48;
constexpr size_t kCount = 52;       // in: room; out: elements answered
constexpr size_t kElementsAt = 56;  // int32: offset of the element array
constexpr size_t kElements = 60;
constexpr int32_t kRoom = 100;
// One element.
constexpr size_t kElementSize = 76;
constexpr size_t kElementLength = 0;  // int32 kElementSize
constexpr size_t kItemNumber = 4;     // uint16
constexpr size_t kItemCode = 8;
constexpr size_t kItemCodeChars = 12;
constexpr size_t kItemName = 24;
constexpr size_t kItemNameChars = 48;
static_assert(kItemCode + kItemCodeChars <= kItemName);
static_assert(kItemName + kItemNameChars <= kElementSize);
static_assert(kElements + kRoom * kElementSize == kSize);
}  // namespace service_list

// The talk seconds the money and the tariff allow.
namespace permitted_duration {
constexpr int32_t kFunction = 71;
constexpr size_t kSize = 1174;
constexpr size_t kTariffKind = 48;
constexpr size_t kTime = 52;  // the middle of its minute
constexpr size_t kServices = 60;
constexpr size_t kTariffNumber = 1089;
constexpr size_t kMode = 1158;
constexpr size_t kDuration = 1162;  // out
constexpr size_t kChannel = 1170;
static_assert(kServices + kServicesChars + 1 <= kTariffNumber);
static_assert(kTariffNumber + kTariffNumberChars + 1 <= kMode);
static_assert(kChannel + 4 == kSize);
}  // namespace permitted_duration

// The cost of a talk.
namespace talk_cost {
constexpr int32_t kFunction = 72;
constexpr size_t kSize = 1206;
constexpr size_t kTariffKind = 48;
constexpr size_t kMode = 52;
constexpr size_t kTariffNumber = 56;
constexpr size_t kServices = 125;
constexpr size_t kTimeCount = 1162;      // int32 1
constexpr size_t kDurationCount = 1166;  // int32 1
constexpr size_t kChannel = 1170;
constexpr size_t kTimesAt = 1174;      // int32 kTime
constexpr size_t kDurationsAt = 1178;  // int32 kDuration
constexpr size_t kCostsAt = 1182;      // int32 kCost
constexpr size_t kTime = 1186;         // the middle of its minute
constexpr size_t kDuration = 1194;     // seconds, never below 0
constexpr size_t kCost = 1198;         // in: kNoPrice; out: money
static_assert(kTariffNumber + kTariffNumberChars + 1 <= kServices);
static_assert(kServices + kServicesChars + 1 <= kTimeCount);
static_assert(kCost + 8 == kSize);
}  // namespace talk_cost

// The cost of the ordered services.
namespace services_cost {
constexpr int32_t kFunction = 31;
constexpr size_t kSize = 1190;
constexpr size_t kRecordNumber = 48;  // low half of the blank's database key
constexpr size_t kTariffKind = 52;
constexpr size_t kTime = 56;  // the middle of its minute
constexpr size_t kTariffNumber = 64;
constexpr size_t kServices = 133;
constexpr size_t kSecondValue = 1162;
constexpr size_t kFirstValue = 1166;
constexpr size_t kCost = 1178;  // out
static_assert(kTariffNumber + kTariffNumberChars + 1 <= kServices);
static_assert(kServices + kServicesChars + 1 <= kSecondValue);
static_assert(kCost + 8 <= kSize);
}  // namespace services_cost

// The charges of up to two items.
namespace item_charges {
constexpr int32_t kFunction = 80;
constexpr size_t kSize = 2300;
constexpr size_t kRecordNumber = 48;
constexpr size_t kValue = 52;
constexpr size_t kTime = 56;    // the middle of its minute
constexpr size_t kAnswer = 64;  // out
constexpr size_t kItemCount = 72;
constexpr size_t kItemsAt = 76;  // int32 kItems
constexpr size_t kItems = 80;
constexpr int32_t kRoom = 2;
// One item element.
constexpr size_t kItemSize = 1110;
constexpr size_t kItemLength = 0;  // int32 kItemSize
constexpr size_t kFirstText = 4;
constexpr size_t kFirstTextChars = 64;
constexpr size_t kSecondText = 73;
constexpr size_t kSecondTextChars = 1024;
constexpr size_t kFirstValue = 1102;
constexpr size_t kSecondValue = 1106;
static_assert(kFirstText + kFirstTextChars + 1 <= kSecondText);
static_assert(kSecondText + kSecondTextChars + 1 <= kFirstValue);
static_assert(kSecondValue + 4 == kItemSize);
static_assert(kItems + kRoom * kItemSize == kSize);
}  // namespace item_charges

}  // namespace pt::session_records
