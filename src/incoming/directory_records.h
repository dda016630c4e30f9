// The query records of the directory lookups, written down once: sizes, function numbers, the
// offsets of the fields (from the first byte of the query record, the 48-byte query header
// included) and of the fields inside each answer element. Lookups, tests and fake hosts share them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pt::directory_records {

// Settlements by code or by name (one function, two record sizes).
namespace settlement {
constexpr int32_t kFunction = 300;
constexpr size_t kSearchText = 48;
constexpr size_t kCodeChars = 16;
constexpr size_t kNameChars = 128;
constexpr size_t kZero = 177;
constexpr size_t kSearchBy = 181;  // 0 code, 1 name
constexpr int32_t kByCode = 0;
constexpr int32_t kByName = 1;
constexpr size_t kCount = 185;       // in: room announced; out: elements answered
constexpr size_t kElementsAt = 189;  // int32 kElements
constexpr size_t kElements = 193;
static_assert(kSearchText + kNameChars + 1 <= kZero);

// By code: two full elements.
constexpr size_t kByCodeSize = 1205;
constexpr int32_t kByCodeRoom = 2;
constexpr size_t kFullElementSize = 506;
static_assert(kElements + kByCodeRoom * kFullElementSize == kByCodeSize);

// By name: 100 announced, room for 101 short elements.
constexpr size_t kByNameSize = 16151;
constexpr int32_t kByNameAnnounced = 100;
constexpr int32_t kByNameRoom = 101;
constexpr size_t kShortElementSize = 158;
static_assert(kElements + kByNameRoom * kShortElementSize == kByNameSize);

// Inside an element (the short element is the first 158 bytes of the full one).
constexpr size_t kElementLength = 0;  // int32 element size
constexpr size_t kCode = 4;
constexpr size_t kCodeAnswerChars = 17;
constexpr size_t kNames = 25;
constexpr size_t kNamesChars = 129;
constexpr size_t kFurtherTexts[4] = {158, 243, 328, 413};
constexpr size_t kFurtherTextChars = 81;
constexpr size_t kFurtherValue = 498;
constexpr size_t kDirValue = 502;
static_assert(kCode + kCodeAnswerChars <= kNames);
static_assert(kNames + kNamesChars <= kShortElementSize);
static_assert(kFurtherTexts[3] + kFurtherTextChars <= kFurtherValue);
static_assert(kDirValue + 4 == kFullElementSize);
}  // namespace settlement

// Subscribers by name.
namespace subscriber {
constexpr int32_t kFunction = 305;
constexpr size_t kSize = 53297;
constexpr size_t kPattern = 48;  // laid out like an answer element, up to its offset 418
constexpr size_t kCount = 466;   // in: room announced; out: elements answered
constexpr size_t kElementsAt = 470;
constexpr size_t kElements = 474;
constexpr int32_t kAnnounced = 100;
constexpr int32_t kRoom = 101;
constexpr size_t kElementSize = 523;
constexpr int32_t kPatternLength = 1;  // the int32 at the pattern's offset 0

// Inside an element.
constexpr size_t kElementLength = 0;
constexpr size_t kName = 4;
constexpr size_t kNameChars = 101;
constexpr size_t kPatternNameChars = 100;
constexpr size_t kPhone = 109;
constexpr size_t kPhoneChars = 65;
constexpr size_t kUnused = 178;
constexpr size_t kStreet = 283;
constexpr size_t kStreetChars = 101;
constexpr size_t kHouse = 388;
constexpr size_t kHouseChars = 11;
constexpr size_t kFlat = 403;
constexpr size_t kFlatChars = 11;
static_assert(kName + kNameChars <= kPhone);
static_assert(kPhone + kPhoneChars <= kUnused);
static_assert(kStreet + kStreetChars <= kHouse);
static_assert(kHouse + kHouseChars <= kFlat);
static_assert(kFlat + kFlatChars + 4 <= kElementSize);
// The pattern's last field (the int32 at element offset 414) ends where the count begins.
constexpr size_t kLastField = 414;
static_assert(kPattern + kLastField + 4 == kCount);
static_assert(kElements + kRoom * kElementSize == kSize);
}  // namespace subscriber

// Number translation, always in database 0.
namespace translation {
constexpr int32_t kFunction = 25;
constexpr size_t kSize = 401;
constexpr size_t kCallingPoint = 48;
constexpr size_t kZero = 52;
constexpr size_t kNumber = 56;
constexpr size_t kPrefix = 125;        // out: the prefix the rule matched
constexpr size_t kThirdPrefix = 194;   // out: replacement for the third form
constexpr size_t kTariffPrefix = 263;  // out: replacement for the tariff number
constexpr size_t kSecondPrefix = 332;  // out: replacement for the second form
constexpr size_t kFieldSize = 69;
// Every text of the record, the number sent and the four answers, holds at most 64 characters.
constexpr size_t kTextChars = 64;
static_assert(kNumber + kFieldSize == kPrefix);
static_assert(kPrefix + kFieldSize == kThirdPrefix);
static_assert(kThirdPrefix + kFieldSize == kTariffPrefix);
static_assert(kTariffPrefix + kFieldSize == kSecondPrefix);
static_assert(kSecondPrefix + kFieldSize == kSize);
}  // namespace translation

}  // namespace pt::directory_records
