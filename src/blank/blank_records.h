// The records of the blank commands (0x30001..0x30042), written down once: minimum sizes and field
// offsets counted from the record's first byte, and the field record of GetField / SetField.
// The command handler, the blank's field operations and the tests read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pt_module.h"

namespace pt::blankrec {

// The one int32 (or call handle, or party letter) most commands carry at 9.
constexpr size_t kValue = 9;
constexpr uint32_t kValueSize = 13;

// MSG_BLANK_SAVE: +9 buffer room in, state length out; +13 the buffer.
constexpr uint32_t kSaveSize = 14;
constexpr size_t kSaveLength = 9;
constexpr size_t kSaveBuffer = 13;

// The field record of MSG_BLANK_GET_FIELD and MSG_BLANK_SET_FIELD.
constexpr uint32_t kFieldSize = 21;
constexpr size_t kFieldType = 9;
constexpr size_t kFieldCapacity = 13;  // GetField: room in, value length out
constexpr size_t kFieldOffset = 17;    // offset of the data area from the record's start
// In the data area of the party fields (17, 18): the int32 at 0, the party letter at 4.
constexpr size_t kFieldPartyLetter = 4;
constexpr int32_t kFieldPartyWidth = 5;

// Length-prefixed texts: one length byte, then at most the capacity's characters.
constexpr size_t kNumberCapacity = 64;
constexpr size_t kCaptionCapacity = 100;

// MSG_BLANK_TRANSLATE_NUMBER.
constexpr uint32_t kTranslateSize = 204;
constexpr size_t kTranslateNumber = 9;
constexpr size_t kTranslateThirdForm = 74;
constexpr size_t kTranslateTariffNumber = 139;
static_assert(kTranslateNumber + 1 + kNumberCapacity == kTranslateThirdForm);
static_assert(kTranslateThirdForm + 1 + kNumberCapacity == kTranslateTariffNumber);
static_assert(kTranslateTariffNumber + 1 + kNumberCapacity == kTranslateSize);

// MSG_BLANK_CALL_EVENT: +9 call handle, +13 int32.
constexpr uint32_t kCallEventSize = 17;
constexpr size_t kCallEventValue = 13;

// MSG_BLANK_GET_DIAL_LIST: +9 party letter, +10 the list's 4415 bytes.
constexpr uint32_t kDialListSize = 4425;
constexpr size_t kDialListParty = 9;
constexpr size_t kDialListData = 10;
static_assert(kDialListData + PT_DIAL_ADDRESS_LIST_SIZE == kDialListSize);

// MSG_BLANK_TALK_END: +9 int32, +13 byte.
constexpr uint32_t kTalkEndSize = 14;
constexpr size_t kTalkEndFlag = 13;

// MSG_BLANK_GET_CAPTION: +9 index, +13 string[100].
constexpr uint32_t kCaptionSize = 114;
constexpr size_t kCaptionText = 13;
static_assert(kCaptionText + 1 + kCaptionCapacity == kCaptionSize);

// MSG_BLANK_GET_PARTY_INFO: +9 line number, +13 party letter, +14 string[100].
constexpr uint32_t kPartyInfoSize = 119;
constexpr size_t kPartyInfoParty = 13;
constexpr size_t kPartyInfoText = 14;
static_assert(kPartyInfoText + 1 + kCaptionCapacity <= kPartyInfoSize);

// MSG_BLANK_VALUES: +9 int32, +13 byte, +14 count n, +18 n int32 values.
constexpr uint32_t kValuesSize = 22;
constexpr size_t kValuesFlag = 13;
constexpr size_t kValuesCount = 14;
constexpr size_t kValuesArray = 18;

}  // namespace pt::blankrec
