/*
 * Each operation fills a local request record, sends it with the call's handle and a request code,
 * and reads the answer from that same record. AskInt, AskByte, AskText and SetInt hold this
 * pattern for the plain requests; the charge, info, time and dial address requests have layouts of
 * their own. A record is read only after Send has answered true, otherwise the caller gets the
 * fallback. The dial address is the one thing kept between calls, and the two methods that write
 * it first hold a share of the object.
 */
#include "registry/rmt_call.h"

#include <algorithm>

#include "pt_module.h"
#include "wire/request_record.h"

namespace pt {

int32_t tRMTCall::AskInt(int32_t code, int32_t fallback) {
  RequestRecord r(PT_SIZE_REQ_INT);
  return r.Send(Handle, code) ? r.I32(PT_R_VALUE) : fallback;
}

// Takes just the one byte at the value field, although the record is sized for a 32-bit answer.
uint8_t tRMTCall::AskByte(int32_t code, uint8_t fallback) {
  RequestRecord r(PT_SIZE_REQ_INT);
  return r.Send(Handle, code) ? r.U8(PT_R_VALUE) : fallback;
}

std::string tRMTCall::AskText(int32_t code) {
  RequestRecord r(PT_SIZE_REQ_CALL_TEXT);
  // The room is announced before sending, and the same constant bounds the read below.
  r.SetI32(PT_R_CALL_TEXT_ROOM, PT_R_CALL_TEXT_CHARS);
  if (!r.Send(Handle, code)) return {};
  return r.Text(PT_R_CALL_TEXT, PT_R_CALL_TEXT_CHARS);
}

bool tRMTCall::SetInt(int32_t code, int32_t value) {
  RequestRecord r(PT_SIZE_REQ_INT);
  r.SetI32(PT_R_VALUE, value);
  return r.Send(Handle, code);
}

int32_t tRMTCall::GetKind() {
  return AskInt(PT_REQ_CALL_GET_KIND, 0);
}
uint8_t tRMTCall::GetCallState() {
  return AskByte(PT_REQ_CALL_GET_STATE, 0);
}
uint8_t tRMTCall::GetSelectFlag() {
  return AskByte(PT_REQ_CALL_GET_SELECT_FLAG, 0);
}
char tRMTCall::GetParty() {
  return static_cast<char>(AskByte(PT_REQ_CALL_GET_PARTY, ' '));
}
int32_t tRMTCall::GetLineParam() {
  return AskInt(PT_REQ_CALL_GET_LINE_PARAM, -1);
}
int32_t tRMTCall::GetChannel() {
  return AskInt(PT_REQ_CALL_GET_CHANNEL, -1);
}
int32_t tRMTCall::GetAddrId1() {
  return AskInt(PT_REQ_CALL_GET_ADDR_ID1, -1);
}
int32_t tRMTCall::GetAddrId2() {
  return AskInt(PT_REQ_CALL_GET_ADDR_ID2, -1);
}
int32_t tRMTCall::HasLineData() {
  return AskInt(PT_REQ_CALL_HAS_LINE_DATA, 0);
}
int32_t tRMTCall::GetCategory() {
  return AskInt(PT_REQ_CALL_GET_CATEGORY, -1);
}
std::string tRMTCall::GetDialNumber() {
  return AskText(PT_REQ_CALL_GET_DIALLED_NUMBER);
}
std::string tRMTCall::GetRouteText() {
  return AskText(PT_REQ_CALL_GET_ROUTE_TEXT);
}
std::string tRMTCall::GetAni() {
  return AskText(PT_REQ_CALL_GET_ANI);
}

double tRMTCall::GetCallTime() {
  RequestRecord r(PT_SIZE_REQ_DATE);
  return r.Send(Handle, PT_REQ_CALL_GET_TIME) ? r.F64(PT_R_VALUE) : -1.0;
}

std::string tRMTCall::GetInfoText() {
  RequestRecord r(PT_SIZE_REQ_CALL_INFO, PT_ROOM_REQ_CALL_INFO);
  r.SetI32(PT_R_CALL_INFO_COUNT, PT_R_CALL_INFO_ROOM);
  if (!r.Send(Handle, PT_REQ_CALL_GET_INFO)) return {};
  // The count is the host's claim: cut to the room we announced.
  int32_t count = std::min(r.I32(PT_R_CALL_INFO_COUNT), int32_t{PT_R_CALL_INFO_ROOM});
  // Must come before the cast: a negative count such as -1 would turn into a huge size_t.
  if (count <= 0) return {};
  return r.Text(PT_R_CALL_INFO_TEXT, static_cast<size_t>(count));
}

bool tRMTCall::GetChargeInfo(tChargeInfo& info) {
  // Cleared first, so that a structure used before does not keep old values when the host does not
  // answer.
  info = tChargeInfo{};
  RequestRecord r(PT_SIZE_REQ_CHARGE_INFO);
  if (!r.Send(Handle, PT_REQ_CALL_GET_CHARGE_INFO)) return false;
  info.Answered = true;
  info.ChargeNumber2 = r.I32(PT_R_CHARGE_INFO_NUMBER2);
  info.ChargeNumber = r.I32(PT_R_CHARGE_INFO_NUMBER);
  r.CopyOut(PT_R_CHARGE_INFO_VALUE, info.Value.data(), info.Value.size());
  info.EndTime = r.F64(PT_R_CHARGE_INFO_END_TIME);
  return true;
}

tChargeInfo tRMTCall::GetChargeInfo() {
  tChargeInfo info;
  // The result can be dropped because Answered carries it.
  GetChargeInfo(info);
  return info;
}

bool tRMTCall::SetCallParam(int32_t value) {
  return SetInt(PT_REQ_CALL_SET_PARAM, value);
}
bool tRMTCall::SetFlag18(uint8_t value) {
  // The byte widens to 0..255, so the 32-bit value sent is never negative.
  return SetInt(PT_REQ_CALL_SET_FLAG_18, value);
}
bool tRMTCall::SetFlag1D(uint8_t value) {
  return SetInt(PT_REQ_CALL_SET_FLAG_1D, value);
}
bool tRMTCall::ReleaseCall() {
  return SendBareRequest(Handle, PT_REQ_CALL_RELEASE);
}
bool tRMTCall::ResetCall() {
  return SendBareRequest(Handle, PT_REQ_CALL_RESET);
}

std::optional<tDialAddress> tRMTCall::GetDialAddress() {
  // The host may free this call from inside the request; the cache below must
  // still be ours to write.
  auto keep = weak_from_this().lock();
  RequestRecord r(PT_SIZE_REQ_DIAL_ADDRESS);
  if (!r.Send(Handle, PT_REQ_CALL_GET_DIAL_ADDRESS)) return std::nullopt;
  // Tested before the cache is written; an address marked empty leaves the previous one in place.
  if (r.U8(PT_R_DIAL_ADDRESS_FLAG) != 0) return std::nullopt;
  FDialAddress = tDialAddress::FromBytes(r.Bytes() + PT_R_DIAL_ADDRESS_ENTRY);
  return FDialAddress;
}

bool tRMTCall::SetDialAddress(tDialAddress* entry) {
  // Needed here too, as GetKind and GetChannel send requests of their own before the cache is
  // written. lock() gives an empty pointer, not an exception, when no shared_ptr owns the object.
  auto keep = weak_from_this().lock();
  RequestRecord r(PT_SIZE_REQ_DIAL_ADDRESS);
  r.SetU8(PT_R_DIAL_ADDRESS_FLAG, entry == nullptr ? 1 : 0);
  if (entry != nullptr) {
    int32_t kind = GetKind();
    // Kind 11 gives -1 without asking for the channel; kind 5 asks for it. An unanswered GetKind
    // gives 0 and so also -1.
    entry->SetChannel(kind == 0 || kind == 11 || kind == 12 ? -1 : GetChannel());
    // Copied after the channel is set, so the record, the cache and the caller's entry agree.
    entry->CopyTo(r.Bytes() + PT_R_DIAL_ADDRESS_ENTRY);
    FDialAddress = *entry;
  }
  return r.Send(Handle, PT_REQ_CALL_SET_DIAL_ADDRESS);
}

}  // namespace pt
