/*
 * Sends a session's requests and turns call handles in the answers into shared call objects.
 * Outgoing calls pass through HandleOf and incoming handles through CallOf, which asks the
 * registry and so may create the call object on first sight. The destructor sends the release
 * request, so the lifetime of the object decides when the host is told.
 */
#include "registry/rmt_session.h"

#include "pt_module.h"
#include "registry/object_manager.h"
#include "registry/rmt_call.h"
#include "wire/request_record.h"

namespace pt {
namespace {

uint32_t HandleOf(const tRMTCall* call) {
  return call != nullptr ? call->Handle : 0;
}

// The registry's call object for a handle the host answered.
std::shared_ptr<tRMTCall> CallOf(uint32_t handle) {
  // The registry pointer is null outside the module's initialized period, so it is tested before
  // use.
  if (handle == 0 || ObjectManager == nullptr) return nullptr;
  // The registry may return an object of another class under this key; the dynamic cast turns that
  // into none.
  return std::dynamic_pointer_cast<tRMTCall>(ObjectManager->CallByHandle(handle));
}

}  // namespace

tRMTSession::~tRMTSession() {
  if (Handle == 0) return;
  // A destructor is noexcept by default, so an exception leaving it would end the program.
  try {
    SendBareRequest(Handle, PT_REQ_SESSION_RELEASE);
  } catch (...) {
  }
}

bool tRMTSession::SelectCall(const tRMTCall* call) {
  RequestRecord r(PT_SIZE_REQ_INT);
  r.SetI32(PT_R_VALUE, static_cast<int32_t>(HandleOf(call)));
  return r.Send(Handle, PT_REQ_SESSION_SELECT_CALL);
}

std::shared_ptr<tRMTCall> tRMTSession::QueryCall() {
  RequestRecord r(PT_SIZE_REQ_INT);
  if (!r.Send(Handle, PT_REQ_SESSION_GET_CALL)) return nullptr;
  return CallOf(static_cast<uint32_t>(r.I32(PT_R_VALUE)));
}

std::shared_ptr<tRMTCall> tRMTSession::QueryCurrentCall() {
  RequestRecord r(PT_SIZE_REQ_INT);
  if (!r.Send(Handle, PT_REQ_SESSION_GET_CURRENT_CALL)) return nullptr;
  return CallOf(static_cast<uint32_t>(r.I32(PT_R_VALUE)));
}

bool tRMTSession::Lock() {
  return SendBareRequest(Handle, PT_REQ_SESSION_LOCK);
}
bool tRMTSession::Unlock() {
  return SendBareRequest(Handle, PT_REQ_SESSION_UNLOCK);
}
bool tRMTSession::ToOpenQueue() {
  return SendBareRequest(Handle, PT_REQ_SESSION_TO_OPEN_QUEUE);
}
bool tRMTSession::ConnectionDone() {
  return SendBareRequest(Handle, PT_REQ_SESSION_CONN_DONE);
}

bool tRMTSession::AttachCallAs(const tRMTCall* call, char party) {
  RequestRecord r(PT_SIZE_REQ_ATTACH_CALL);
  r.SetU8(PT_R_ATTACH_CALL_PARTY, static_cast<uint8_t>(party));
  r.SetI32(PT_R_ATTACH_CALL_HANDLE, static_cast<int32_t>(HandleOf(call)));
  return r.Send(Handle, PT_REQ_SESSION_ATTACH_CALL);
}

}  // namespace pt
