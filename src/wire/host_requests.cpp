#include "wire/host_requests.h"

#include <algorithm>

#include "support/clock.h"
#include "wire/record.h"
#include "wire/request_layout.h"
#include "wire/request_record.h"

namespace pt {
namespace {

struct ParamDefault {
  int32_t number;
  int32_t value;
};
constexpr ParamDefault kParamDefaults[] = {
    {PT_PARAM_OPERATOR_ID, -1}, {PT_PARAM_OPERATOR_VALUE2, -1}, {PT_PARAM_CALLING_POINT, 0},
    {PT_PARAM_WARN_TIME, 30},   {PT_PARAM_DIAL_VALUE, -1},
};
constexpr std::string_view kAccessPrefixDefault = "8";

// A 13-byte request answering one int32 at 9.
bool AskInt(uint32_t handle, int32_t code, int32_t& value) {
  RequestRecord r(PT_SIZE_REQ_INT);
  if (!r.Send(handle, code)) return false;
  value = r.I32(layout::kValue);
  return true;
}

int32_t AskIntOr(uint32_t handle, int32_t code, int32_t fallback) {
  int32_t value = fallback;
  return AskInt(handle, code, value) ? value : fallback;
}

double AskTimeOr(uint32_t handle, int32_t code, double fallback) {
  RequestRecord r(layout::kDateSize);
  return r.Send(handle, code) ? r.F64(layout::kValue) : fallback;
}

bool Print(uint32_t blankHostHandle, int32_t code, uint32_t blankKey, int32_t value) {
  RequestRecord r(layout::kPrintSize);
  r.SetI32(layout::kPrintBlank, static_cast<int32_t>(blankKey));
  r.SetI32(layout::kPrintValue, value);
  return r.Send(blankHostHandle, code);
}

}  // namespace

HostKeyAnswer RequestHostKey(uint16_t keyCode, int32_t shiftState) {
  RequestRecord r(layout::kKeySize);
  r.SetU8(layout::kKeyCode, static_cast<uint8_t>(keyCode));
  r.SetU8(layout::kKeyCode + 1, static_cast<uint8_t>(keyCode >> 8));
  r.SetI32(layout::kKeyShift, shiftState);
  if (!r.Send(0, PT_REQ_KEY)) return {false, keyCode};
  auto answered = static_cast<uint16_t>(r.U8(layout::kKeyCode) | r.U8(layout::kKeyCode + 1) << 8);
  return {r.U8(layout::kKeyHandled) != 0, answered};
}

bool RequestIsHostBusy() {
  return AskIntOr(0, PT_REQ_IS_HOST_BUSY, 0) != 0;
}

uint32_t RequestCurrentSessionHandle() {
  return static_cast<uint32_t>(AskIntOr(0, PT_REQ_GET_SESSION, 0));
}

int32_t HostParamDefault(int32_t number) {
  for (const ParamDefault& p : kParamDefaults) {
    if (p.number == number) return p.value;
  }
  return -1;
}

int32_t GetHostParamInt(int32_t number, int32_t fallback) {
  RequestRecord r(layout::kParamSize);
  r.SetI32(layout::kParamNumber, number);
  r.SetI32(layout::kParamRoom, layout::kParamIntRoom);
  return r.Send(0, PT_REQ_GET_PARAM) ? r.I32(layout::kParamValue) : fallback;
}

int32_t GetHostParamInt(int32_t number) {
  return GetHostParamInt(number, HostParamDefault(number));
}

std::string GetHostParamText(int32_t number, std::string_view fallback) {
  // Zero-filled, so the last four bytes are zero whatever the host writes
  // into the text area; the answer is read no further than that area.
  RequestRecord r(layout::kParamTextSize);
  r.SetI32(layout::kParamNumber, number);
  r.SetI32(layout::kParamRoom, layout::kParamTextRoom);
  if (!r.Send(0, PT_REQ_GET_PARAM)) return std::string(fallback);
  return r.Text(layout::kParamValue, layout::kParamTextRoom);
}

std::string GetAccessPrefix() {
  return GetHostParamText(PT_PARAM_ACCESS_PREFIX, kAccessPrefixDefault);
}

bool NotifyFormShown() {
  return SendBareRequest(0, PT_REQ_FORM_SHOWN);
}
bool NotifyFormHidden() {
  return SendBareRequest(0, PT_REQ_FORM_HIDDEN);
}

bool RequestPrintBlank(uint32_t blankHostHandle, uint32_t blankKey, int32_t templateId) {
  return Print(blankHostHandle, PT_REQ_PRINT_BLANK, blankKey, templateId);
}

bool RequestPrintBlankWith(uint32_t blankHostHandle, uint32_t blankKey, int32_t value) {
  return Print(blankHostHandle, PT_REQ_PRINT_BLANK_WITH, blankKey, value);
}

std::string RequestTariffErrorText(int32_t dbIndex, int32_t errorCode) {
  RequestRecord r(layout::kTariffErrorSize);
  r.SetI32(layout::kTariffErrorDbIndex, dbIndex);
  r.SetI32(layout::kTariffErrorCode, errorCode);
  if (!r.Send(0, PT_REQ_GET_TARIFF_ERROR_TEXT)) return {};
  return r.Text(layout::kTariffErrorText, layout::kTariffErrorTextArea);
}

int32_t RequestBlankOrderNumber(uint32_t blankHandle) {
  return AskIntOr(blankHandle, PT_REQ_BLANK_GET_ORDER_NUMBER, -1);
}

double RequestBlankOrderTime(uint32_t blankHandle) {
  return AskTimeOr(blankHandle, PT_REQ_BLANK_GET_ORDER_TIME, Now());
}

bool RequestBlankStore(uint32_t blankHandle) {
  return SendBareRequest(blankHandle, PT_REQ_BLANK_STORE);
}

std::optional<std::string> RequestBlankState(uint32_t blankHandle) {
  RequestRecord r(layout::kStateSize);
  r.SetI32(layout::kStateLength, layout::kStateRequest);
  if (!r.Send(blankHandle, PT_REQ_BLANK_GET_STATE)) return std::nullopt;
  // The length is the host's claim: never beyond the data area.
  int32_t length = r.I32(layout::kStateLength);
  if (length < 0) return std::nullopt;
  length = std::min(length, layout::kStateRoom);
  const auto* data = reinterpret_cast<const char*>(r.Bytes() + layout::kStateData);
  return std::string(data, static_cast<size_t>(length));
}

bool RequestBlankShowMessage(uint32_t blankHandle, std::string_view text) {
  RequestRecord r(layout::kMessageSize);
  size_t copied = r.PutText(layout::kMessageText, text, layout::kMessageMaxChars);
  r.SetI32(layout::kMessageCount, static_cast<int32_t>(copied + 1));
  return r.Send(blankHandle, PT_REQ_BLANK_SHOW_MESSAGE);
}

uint32_t RequestBlankCallHandle(uint32_t blankHandle, char party) {
  RequestRecord r(layout::kBlankCallSize);
  r.SetU8(layout::kBlankCallParty, static_cast<uint8_t>(party));
  r.SetI32(layout::kBlankCallHandle, 0);
  if (!r.Send(blankHandle, PT_REQ_BLANK_GET_CALL)) return 0;
  return static_cast<uint32_t>(r.I32(layout::kBlankCallHandle));
}

uint32_t RequestBlankConnectionHandle(uint32_t blankHandle) {
  return static_cast<uint32_t>(AskIntOr(blankHandle, PT_REQ_BLANK_GET_CONNECTION, 0));
}

bool RequestBlankArchivate(uint32_t blankHandle) {
  return SendBareRequest(blankHandle, PT_REQ_BLANK_ARCHIVATE);
}
bool RequestBlankAnnulate(uint32_t blankHandle) {
  return SendBareRequest(blankHandle, PT_REQ_BLANK_ANNULATE);
}
bool RequestBlankPostpone(uint32_t blankHandle) {
  return SendBareRequest(blankHandle, PT_REQ_BLANK_POSTPONE);
}
bool RequestBlankExecute(uint32_t blankHandle) {
  return SendBareRequest(blankHandle, PT_REQ_BLANK_EXECUTE);
}

uint32_t RequestBlankDuplicateKey(uint32_t blankHandle) {
  return static_cast<uint32_t>(AskIntOr(blankHandle, PT_REQ_BLANK_DUPLICATE, 0));
}

int32_t RequestBlankTarError(uint32_t blankHandle) {
  return AskIntOr(blankHandle, PT_REQ_BLANK_GET_TAR_ERROR, 0);
}

int32_t RequestBlankTarParam(uint32_t blankHandle) {
  return AskIntOr(blankHandle, PT_REQ_BLANK_GET_TAR_PARAM, -1);
}

std::string RequestBlankTarCode(uint32_t blankHandle) {
  RequestRecord r(layout::kTarCodeSize);
  r.SetI32(layout::kTarCodeRoomAt, layout::kTarCodeRoom);
  if (!r.Send(blankHandle, PT_REQ_BLANK_GET_TAR_CODE)) return {};
  return r.Text(layout::kTarCodeText, layout::kTarCodeReadChars);
}

double RequestBlankTime(uint32_t blankHandle) {
  return AskTimeOr(blankHandle, PT_REQ_BLANK_GET_TIME, Now());
}

int64_t RequestBlankDbKey(uint32_t blankHandle) {
  RequestRecord r(layout::kDbKeySize);
  r.SetI32(layout::kDbKeyRoomAt, layout::kDbKeyRoom);
  r.SetI64(layout::kDbKeyValue, kNoDbKey);
  return r.Send(blankHandle, PT_REQ_BLANK_GET_DB_KEY) ? r.I64(layout::kDbKeyValue) : kNoDbKey;
}

}  // namespace pt
