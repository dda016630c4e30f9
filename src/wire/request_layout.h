// The records of the module's host requests, written down once: the size of
// each record and the offsets of its fields, counted from the record's first
// byte. Every builder of a request and its tests read them from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pt_module.h"

namespace pt::layout {

// The one field at 9 of every 13-byte request (an int32, a handle or a byte).
constexpr size_t kValue = 9;

// REQ_KEY.
constexpr int32_t kKeySize = PT_SIZE_REQ_KEY;
constexpr size_t kKeyCode = 9;      // uint16, in/out
constexpr size_t kKeyShift = 11;    // int32, in
constexpr size_t kKeyHandled = 15;  // byte, out

// REQ_GET_PARAM, numeric and text.
constexpr int32_t kParamSize = PT_SIZE_REQ_GET_PARAM;
constexpr int32_t kParamTextSize = PT_SIZE_REQ_GET_PARAM_TEXT;
constexpr size_t kParamNumber = 9;
constexpr size_t kParamRoom = 13;
constexpr size_t kParamValue = 17;
constexpr int32_t kParamIntRoom = 4;
constexpr int32_t kParamTextRoom = 32768;
static_assert(kParamValue + kParamTextRoom + 1 + 4 == kParamTextSize);

// REQ_PRINT_BLANK and REQ_PRINT_BLANK_WITH.
constexpr int32_t kPrintSize = PT_SIZE_REQ_PRINT_BLANK;
constexpr size_t kPrintBlank = 9;
constexpr size_t kPrintValue = 13;

// REQ_GET_TARIFF_ERROR_TEXT.
constexpr int32_t kTariffErrorSize = PT_SIZE_REQ_TARIFF_ERROR_TEXT;
constexpr size_t kTariffErrorDbIndex = 9;
constexpr size_t kTariffErrorCode = 13;
constexpr size_t kTariffErrorText = 17;
constexpr size_t kTariffErrorTail = 1042;  // int32 0
constexpr size_t kTariffErrorTextArea = kTariffErrorTail - kTariffErrorText;
static_assert(kTariffErrorTail + 4 == kTariffErrorSize);

// REQ_SESSION_ATTACH_CALL.
constexpr int32_t kAttachSize = 14;
constexpr size_t kAttachParty = 9;
constexpr size_t kAttachCall = 10;

// The call texts: dialled number, route text, calling number.
constexpr int32_t kCallTextSize = PT_SIZE_REQ_CALL_TEXT;
constexpr size_t kCallTextRoomAt = 9;
constexpr size_t kCallText = 13;
constexpr size_t kCallTextTail = 142;  // int32 0
constexpr int32_t kCallTextRoom = 128;
static_assert(kCallTextTail + 4 == kCallTextSize);

// REQ_CALL_GET_TIME, REQ_BLANK_GET_ORDER_TIME, REQ_BLANK_GET_TIME.
constexpr int32_t kDateSize = PT_SIZE_REQ_DATE;

// REQ_CALL_GET_DIAL_ADDRESS and REQ_CALL_SET_DIAL_ADDRESS.
constexpr int32_t kDialAddressSize = PT_SIZE_REQ_DIAL_ADDRESS;
constexpr size_t kDialAddressFlag = 9;  // get: 1 = no address; set: 1 = clear
constexpr size_t kDialAddressEntry = 10;
static_assert(kDialAddressEntry + PT_DIAL_ADDRESS_SIZE == kDialAddressSize);

// REQ_CALL_GET_CHARGE_INFO.
constexpr int32_t kChargeSize = PT_SIZE_REQ_CHARGE_INFO;
constexpr size_t kChargeNumber2 = 9;
constexpr size_t kChargeNumber = 13;
constexpr size_t kChargeValue = 17;  // 8 bytes
constexpr size_t kChargeEndTime = 25;
static_assert(kChargeEndTime + 8 == kChargeSize);

// REQ_CALL_GET_INFO: Size 14, but the record runs to 32782 bytes.
constexpr int32_t kInfoSize = PT_SIZE_REQ_CALL_INFO;
constexpr size_t kInfoRecordRoom = PT_ROOM_REQ_CALL_INFO;
constexpr size_t kInfoCount = 9;
constexpr size_t kInfoText = 13;
constexpr int32_t kInfoTextRoom = 32769;
static_assert(kInfoText + kInfoTextRoom == kInfoRecordRoom);

// REQ_BLANK_GET_STATE.
constexpr int32_t kStateSize = PT_SIZE_REQ_BLANK_STATE;
constexpr size_t kStateLength = 9;
constexpr size_t kStateData = 13;
constexpr int32_t kStateRequest = 2;
constexpr int32_t kStateRoom = 8192;
static_assert(kStateData + kStateRoom < kStateSize);

// REQ_BLANK_SHOW_MESSAGE.
constexpr int32_t kMessageSize = PT_SIZE_REQ_SHOW_MESSAGE;
constexpr size_t kMessageCount = 9;
constexpr size_t kMessageText = 13;
constexpr size_t kMessageTail = 270;  // int32 0
constexpr size_t kMessageMaxChars = 256;
static_assert(kMessageText + kMessageMaxChars + 1 == kMessageTail);
static_assert(kMessageTail + 4 == kMessageSize);

// REQ_BLANK_GET_CALL.
constexpr int32_t kBlankCallSize = PT_SIZE_REQ_BLANK_GET_CALL;
constexpr size_t kBlankCallParty = 9;
constexpr size_t kBlankCallHandle = 10;

// REQ_BLANK_GET_TAR_CODE.
constexpr int32_t kTarCodeSize = PT_SIZE_REQ_TAR_CODE;
constexpr size_t kTarCodeRoomAt = 9;
constexpr size_t kTarCodeText = 13;
constexpr size_t kTarCodeTail = 78;  // int32 0
constexpr int32_t kTarCodeRoom = 64;
constexpr size_t kTarCodeReadChars = 65;
static_assert(kTarCodeText + kTarCodeReadChars == kTarCodeTail);
static_assert(kTarCodeTail + 4 == kTarCodeSize);

// REQ_BLANK_GET_DB_KEY.
constexpr int32_t kDbKeySize = PT_SIZE_REQ_DB_KEY;
constexpr size_t kDbKeyRoomAt = 9;
constexpr size_t kDbKeyValue = 13;  // int64, both halves preset -1
constexpr size_t kDbKeySpare = 21;
constexpr int32_t kDbKeyRoom = 8;
static_assert(kDbKeySpare + 4 == kDbKeySize);

}  // namespace pt::layout
