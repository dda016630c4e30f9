// The query records of the directory and the tariff subsystem, written down once: the offsets of
// every field from the start of the query record (its 48-byte header included), the record sizes
// and the text areas, shared by the host's answers, the tests and the tools that build queries.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pt::host::query {

// Message record of REQ_QUERY: Size = QSize + 14; QSize at 9; the query record from 13.
inline constexpr size_t kMessageQSize = 9;
inline constexpr size_t kMessageQuery = 13;
inline constexpr size_t kMessageExtra = 14;

// Header of every query record.
inline constexpr size_t kQSize = 0, kQFunction = 4, kQLimit = 12, kQKeyLo = 16, kQKeyHi = 20,
                        kQResult = 24, kQStatus = 28, kHeaderSize = 48;

// QStatus values the host answers.
inline constexpr int32_t kStatusAnswered = 0;
inline constexpr int32_t kStatusShortRecord = 1;      // QResult: 7 (a bad record)
inline constexpr int32_t kStatusRefused = 2;          // QResult: the tariff error code, or 0
inline constexpr int32_t kStatusUnknownFunction = 4;  // QResult: 3 (not handled)

// Function numbers.
inline constexpr int32_t kFnCallingPoint = 5, kFnOpenSession = 20, kFnSessionInfo = 21,
                         kFnNumberTranslation = 25, kFnOpenService = 30, kFnServicesCost = 31,
                         kFnStartService = 40, kFnUpdateService = 50, kFnFinishService = 60,
                         kFnServiceList = 70, kFnPermittedDuration = 71, kFnTalkCost = 72,
                         kFnItemCharges = 80, kFnSettlement = 300, kFnSubscriber = 305;

// Function 300: settlements by code (search by 0) or by name (search by 1).
namespace settlement {
inline constexpr size_t kSearchText = 48, kSearchTextArea = 129, kSearchBy = 181, kCount = 185,
                        kFirstElement = 189, kArray = 193;
inline constexpr size_t kByCodeSize = 1205, kByCodeRoom = 2, kByCodeElementSize = 506;
inline constexpr size_t kByNameSize = 16151, kByNameRoom = 100, kByNameElements = 101,
                        kByNameElementSize = 158;
inline constexpr size_t kCodeMax = 16, kNameMax = 128;
// Offsets inside an element.
inline constexpr size_t kElSize = 0, kElCode = 4, kElCodeMax = 17, kElNames = 25, kElNamesMax = 129,
                        kElFurtherValue = 498, kElDirValue = 502;
inline constexpr size_t kElTexts[4] = {158, 243, 328, 413};
inline constexpr size_t kElTextMax = 81;
static_assert(kArray + kByCodeRoom * kByCodeElementSize == kByCodeSize);
static_assert(kArray + kByNameElements * kByNameElementSize == kByNameSize);
}  // namespace settlement

// Function 305: subscribers by name.
namespace subscriber {
inline constexpr size_t kSize = 53297, kPattern = 48, kCount = 466, kFirstElement = 470,
                        kArray = 474, kRoom = 100, kElements = 101, kElementSize = 523;
inline constexpr size_t kElSize = 0, kElName = 4, kElNameMax = 101, kElPhone = 109,
                        kElPhoneMax = 65, kElNote = 178, kElNoteMax = 101, kElStreet = 283,
                        kElStreetMax = 101, kElHouse = 388, kElHouseMax = 11, kElFlat = 403,
                        kElFlatMax = 11;
static_assert(kArray + kElements * kElementSize == kSize);
}  // namespace subscriber

// Function 25: number translation.
namespace translation {
inline constexpr size_t kSize = 401, kCallingPoint = 48, kNumber = 56, kPrefix = 125, kThird = 194,
                        kTariff = 263, kSecond = 332, kTextMax = 64;
static_assert(kSecond + kTextMax + 5 == kSize);
}  // namespace translation

// Function 20: opening the tariff session of an order.
namespace open_session {
inline constexpr size_t kSize = 137, kTime = 48, kMode = 56, kTypeId = 60;
}

// Function 5: identifying the calling point of a call.
namespace calling_point {
inline constexpr size_t kSize = 263, kTime = 48, kCategory = 56, kChannel = 60, kCallingNumber = 64,
                        kCallingNumberArea = 33, kParameter = 101, kLineParam = 105,
                        kRouteText = 109, kRouteTextArea = 65, kTariffParam = 182,
                        kTariffCode = 190, kTariffCodeMax = 65;
}

// Function 21: the session's own record, answered unchanged.
namespace session_info {
inline constexpr size_t kSize = 109;
}

// Function 70: services and service notes on offer.
namespace service_list {
inline constexpr size_t kSize = 7660, kTypeId = 48, kCount = 52, kFirstElement = 56, kArray = 60,
                        kRoom = 100, kElementSize = 76;
inline constexpr size_t kElSize = 0, kElNumber = 4, kElCode = 8, kElCodeMax = 12, kElName = 24,
                        kElNameMax = 48;
static_assert(kArray + kRoom * kElementSize == kSize);
}  // namespace service_list

// Function 71: permitted talk duration.
namespace permitted_duration {
inline constexpr size_t kSize = 1174, kTariffKind = 48, kTime = 52, kServices = 60,
                        kServicesArea = 1025, kTariffNumber = 1089, kTariffNumberArea = 65,
                        kMode = 1158, kDuration = 1162, kChannel = 1170;
}

// Function 72: talk cost.
namespace talk_cost {
inline constexpr size_t kSize = 1206, kTariffKind = 48, kMode = 52, kTariffNumber = 56,
                        kTariffNumberArea = 65, kServices = 125, kServicesArea = 1025,
                        kTimesCount = 1162, kDurationsCount = 1166, kChannel = 1170,
                        kTimesOffset = 1174, kDurationsOffset = 1178, kCostsOffset = 1182,
                        kTime = 1186, kDuration = 1194, kCost = 1198;
}

// Function 31: cost of the services of an order.
namespace services_cost {
inline constexpr size_t kSize = 1190, kRecordNumber = 48, kTariffKind = 52, kTime = 56,
                        kTariffNumber = 64, kTariffNumberArea = 65, kServices = 133,
                        kServicesArea = 1025, kSecondValue = 1162, kFirstValue = 1166, kCost = 1178;
}

// Function 80: charges of up to two items.
namespace item_charges {
inline constexpr size_t kSize = 2300, kRecordNumber = 48, kFirstValue = 52, kTime = 56,
                        kAnswer = 64, kCount = 72, kFirstElement = 76, kArray = 80,
                        kElementSize = 1110;
inline constexpr size_t kElSize = 0, kElText1 = 4, kElText1Area = 69, kElText2 = 73,
                        kElText2Area = 1029, kElValue1 = 1102, kElValue2 = 1106;
}  // namespace item_charges

// Function 30: opening a tariff service for a call.
namespace open_service {
inline constexpr size_t kSize = 1328, kMode = 48, kTariffKind = 52, kTime = 56, kTariffNumber = 64,
                        kTariffNumberArea = 65, kServices = 133, kServicesArea = 1025,
                        kChannel = 1162, kServiceId = 1166, kUpdatePeriod = 1170, kAnswer3 = 1174,
                        kAnswer4 = 1178, kPermitted = 1182, kCalledNumber = 1190,
                        kCalledNumberArea = 65;
}

// Function 40: starting a tariff service.
namespace start_service {
inline constexpr size_t kSize = 1194, kServiceId = 48, kStartTime = 52, kChannel = 60, kTime = 68,
                        kValue = 76, kTariffNumber = 80, kTariffNumberArea = 65, kServices = 149,
                        kServicesArea = 1025, kAnswer3 = 1178, kAnswer4 = 1182, kPermitted = 1186;
}

// Function 50: updating a tariff service while the talk runs.
namespace update_service {
inline constexpr size_t kSize = 1146, kServiceId = 48, kDuration = 52, kTime = 56, kFix = 64,
                        kLastTime = 65, kServices = 73, kServicesArea = 1025, kValue = 1102,
                        kAnswer3 = 1110, kAnswer4 = 1114, kPermitted = 1118, kCost = 1126,
                        kAnswer5 = 1134;
}

// Function 60: closing a tariff service.
namespace finish_service {
inline constexpr size_t kSize = 1270, kServiceId = 48, kDuration = 52, kTime = 56, kCloseCode = 64,
                        kValue = 68, kServices = 72, kServicesArea = 1025, kCost = 1105,
                        kAnswer5 = 1113, kChargeValue = 1129, kEndTime = 1137, kChargeNumber = 1145;
}

// REQ_GET_TARIFF_ERROR_TEXT (0x50002), a message record of its own.
namespace tariff_error_text {
inline constexpr size_t kSize = 1046, kDbIndex = 9, kCode = 13, kText = 17, kTextMax = 1024;
}

}  // namespace pt::host::query
