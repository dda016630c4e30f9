/*
 * Turns questions and commands to the host into fixed-size request records and reads the answers
 * back as plain values. A typical call builds a RequestRecord, fills in its input fields, sends it
 * with a request code and reads the output fields once Send has answered true. Otherwise the
 * caller gets a default such as 0, -1, the current time or an empty text. Module-level requests go
 * out with handle 0, those about a blank with the blank's handle, and no state is kept here
 * between calls.
 */
#include "wire/host_requests.h"

#include <algorithm>

#include "pt_module.h"
#include "support/clock.h"
#include "wire/record.h"
#include "wire/request_record.h"

namespace pt {
namespace {

struct ParamDefault {
  int32_t number;
  int32_t value;
};
// Values used when the host does not answer. A number missing from this table falls back to -1 in
// HostParamDefault.
constexpr ParamDefault kParamDefaults[] = {
    {PT_PARAM_OPERATOR_ID, -1}, {PT_PARAM_OPERATOR_VALUE2, -1}, {PT_PARAM_CALLING_POINT, 0},
    {PT_PARAM_WARN_TIME, 30},   {PT_PARAM_DIAL_VALUE, -1},
};
constexpr std::string_view kAccessPrefixDefault = "8";

// A 13-byte request answering one int32 at 9.
bool AskInt(uint32_t handle, int32_t code, int32_t& value) {
  RequestRecord r(PT_SIZE_REQ_INT);
  // On failure value is left untouched, so the caller's preset survives.
  if (!r.Send(handle, code)) return false;
  value = r.I32(PT_R_VALUE);
  return true;
}

int32_t AskIntOr(uint32_t handle, int32_t code, int32_t fallback) {
  int32_t value = fallback;
  return AskInt(handle, code, value) ? value : fallback;
}

double AskTimeOr(uint32_t handle, int32_t code, double fallback) {
  RequestRecord r(PT_SIZE_REQ_DATE);
  return r.Send(handle, code) ? r.F64(PT_R_VALUE) : fallback;
}

// The two identifiers have different jobs: blankHostHandle addresses the request, while blankKey
// travels inside the record. The cast to int32 keeps the key's bits. Both print requests share
// this layout and differ in the code and in the meaning of value.
bool Print(uint32_t blankHostHandle, int32_t code, uint32_t blankKey, int32_t value) {
  RequestRecord r(PT_SIZE_REQ_PRINT_BLANK);
  r.SetI32(PT_R_PRINT_BLANK_HANDLE, static_cast<int32_t>(blankKey));
  r.SetI32(PT_R_PRINT_BLANK_TEMPLATE, value);
  return r.Send(blankHostHandle, code);
}

}  // namespace

HostKeyAnswer RequestHostKey(uint16_t keyCode, int32_t shiftState) {
  RequestRecord r(PT_SIZE_REQ_KEY);
  // The key code travels low byte first: 0x0170 is stored as 0x70, 0x01 and put together again the
  // same way below.
  r.SetU8(PT_R_KEY_CODE, static_cast<uint8_t>(keyCode));
  r.SetU8(PT_R_KEY_CODE + 1, static_cast<uint8_t>(keyCode >> 8));
  r.SetI32(PT_R_KEY_SHIFT, shiftState);
  // Without an answer the key counts as not handled and comes back unchanged, so the caller can go
  // on with it.
  if (!r.Send(0, PT_REQ_KEY)) return {false, keyCode};
  auto answered = static_cast<uint16_t>(r.U8(PT_R_KEY_CODE) | r.U8(PT_R_KEY_CODE + 1) << 8);
  // The key code is taken from the record even when the handled byte is 0, so a caller has to use
  // the returned code and not its own.
  return {r.U8(PT_R_KEY_HANDLED) != 0, answered};
}

bool RequestIsHostBusy() {
  // A host that does not answer counts as not busy.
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
  RequestRecord r(PT_SIZE_REQ_GET_PARAM);
  // The record carries the parameter's number and the room for its value; this room is the one for
  // an integer, while the text form of the request below states a larger area of its own.
  r.SetI32(PT_R_GET_PARAM_NUMBER, number);
  r.SetI32(PT_R_GET_PARAM_ROOM, PT_R_GET_PARAM_INT_ROOM);
  return r.Send(0, PT_REQ_GET_PARAM) ? r.I32(PT_R_GET_PARAM_VALUE) : fallback;
}

int32_t GetHostParamInt(int32_t number) {
  return GetHostParamInt(number, HostParamDefault(number));
}

std::string GetHostParamText(int32_t number, std::string_view fallback) {
  // Zero-filled, so the last four bytes are zero whatever the host writes
  // into the text area; the answer is read no further than that area.
  RequestRecord r(PT_SIZE_REQ_GET_PARAM_TEXT);
  r.SetI32(PT_R_GET_PARAM_NUMBER, number);
  r.SetI32(PT_R_GET_PARAM_ROOM, PT_R_GET_PARAM_TEXT_ROOM);
  // The fallback stands in for a missing answer only; an empty text from the host is returned as
  // empty.
  if (!r.Send(0, PT_REQ_GET_PARAM)) return std::string(fallback);
  return r.Text(PT_R_GET_PARAM_VALUE, PT_R_GET_PARAM_TEXT_ROOM);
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
  RequestRecord r(PT_SIZE_REQ_TARIFF_ERROR_TEXT);
  r.SetI32(PT_R_TARIFF_ERROR_DB_INDEX, dbIndex);
  r.SetI32(PT_R_TARIFF_ERROR_CODE, errorCode);
  // An unanswered request and an empty error text look the same to the caller. The read below
  // stops where the record's tail field begins.
  if (!r.Send(0, PT_REQ_GET_TARIFF_ERROR_TEXT)) return {};
  return r.Text(PT_R_TARIFF_ERROR_TEXT, PT_R_TARIFF_ERROR_TAIL - PT_R_TARIFF_ERROR_TEXT);
}

int32_t RequestBlankOrderNumber(uint32_t blankHandle) {
  return AskIntOr(blankHandle, PT_REQ_BLANK_GET_ORDER_NUMBER, -1);
}

double RequestBlankOrderTime(uint32_t blankHandle) {
  // Now() is evaluated before the request is sent, so the fallback is the time of the call and not
  // the time the request failed.
  return AskTimeOr(blankHandle, PT_REQ_BLANK_GET_ORDER_TIME, Now());
}

bool RequestBlankStore(uint32_t blankHandle) {
  return SendBareRequest(blankHandle, PT_REQ_BLANK_STORE);
}

std::optional<std::string> RequestBlankState(uint32_t blankHandle) {
  RequestRecord r(PT_SIZE_REQ_BLANK_STATE);
  // The same field carries the ask value out and the length of the state back.
  r.SetI32(PT_R_BLANK_STATE_LENGTH, PT_R_BLANK_STATE_ASK);
  if (!r.Send(blankHandle, PT_REQ_BLANK_GET_STATE)) return std::nullopt;
  // The length is the host's claim: never beyond the data area.
  int32_t length = r.I32(PT_R_BLANK_STATE_LENGTH);
  // A negative length means no state, like a missing answer. Zero is different: it gives a present
  // but empty string.
  if (length < 0) return std::nullopt;
  length = std::min(length, int32_t{PT_R_BLANK_STATE_ROOM});
  const auto* data = reinterpret_cast<const char*>(r.Bytes() + PT_R_BLANK_STATE_DATA);
  // Built from pointer and length, so zero bytes inside the state are kept.
  return std::string(data, static_cast<size_t>(length));
}

bool RequestBlankShowMessage(uint32_t blankHandle, std::string_view text) {
  RequestRecord r(PT_SIZE_REQ_SHOW_MESSAGE);
  size_t copied = r.PutText(PT_R_SHOW_MESSAGE_TEXT, text, PT_R_SHOW_MESSAGE_CHARS);
  // The count follows what was really copied, not text.size(), so it stays right for a text that
  // was cut. It is one more than the characters: 5 copied are sent as 6.
  r.SetI32(PT_R_SHOW_MESSAGE_COUNT, static_cast<int32_t>(copied + 1));
  return r.Send(blankHandle, PT_REQ_BLANK_SHOW_MESSAGE);
}

uint32_t RequestBlankCallHandle(uint32_t blankHandle, char party) {
  RequestRecord r(PT_SIZE_REQ_BLANK_GET_CALL);
  r.SetU8(PT_R_BLANK_GET_CALL_PARTY, static_cast<uint8_t>(party));
  // Preset to 0, the value for "no call", so a host that answers without filling in the handle
  // gives the same result as one that does not answer.
  r.SetI32(PT_R_BLANK_GET_CALL_HANDLE, 0);
  if (!r.Send(blankHandle, PT_REQ_BLANK_GET_CALL)) return 0;
  return static_cast<uint32_t>(r.I32(PT_R_BLANK_GET_CALL_HANDLE));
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
  // 0 stands for no key, also when the host does not answer.
  return static_cast<uint32_t>(AskIntOr(blankHandle, PT_REQ_BLANK_DUPLICATE, 0));
}

int32_t RequestBlankTarError(uint32_t blankHandle) {
  // The fallback is 0 here but -1 for the parameter below, so a 0 from this call may also mean
  // that the host gave no answer.
  return AskIntOr(blankHandle, PT_REQ_BLANK_GET_TAR_ERROR, 0);
}

int32_t RequestBlankTarParam(uint32_t blankHandle) {
  return AskIntOr(blankHandle, PT_REQ_BLANK_GET_TAR_PARAM, -1);
}

std::string RequestBlankTarCode(uint32_t blankHandle) {
  RequestRecord r(PT_SIZE_REQ_TAR_CODE);
  // The room announced to the host and the number of characters read back are separate constants;
  // a change to one has to be checked against the other.
  r.SetI32(PT_R_TAR_CODE_ROOM, PT_R_TAR_CODE_CHARS);
  if (!r.Send(blankHandle, PT_REQ_BLANK_GET_TAR_CODE)) return {};
  return r.Text(PT_R_TAR_CODE_TEXT, PT_R_TAR_CODE_READ_CHARS);
}

double RequestBlankTime(uint32_t blankHandle) {
  return AskTimeOr(blankHandle, PT_REQ_BLANK_GET_TIME, Now());
}

int64_t RequestBlankDbKey(uint32_t blankHandle) {
  RequestRecord r(PT_SIZE_REQ_DB_KEY);
  r.SetI32(PT_R_DB_KEY_ROOM, PT_R_DB_KEY_WIDTH);
  // Preset to kNoDbKey, so an answer that leaves the field alone reads as "no key" and not as key
  // 0.
  r.SetI64(PT_R_DB_KEY_VALUE, kNoDbKey);
  return r.Send(blankHandle, PT_REQ_BLANK_GET_DB_KEY) ? r.I64(PT_R_DB_KEY_VALUE) : kNoDbKey;
}

}  // namespace pt
