/*
 * Connects host requests with the registry in both directions. The two hooks let the host link
 * hold a registered object during a request, and handles the host answers are turned into shared
 * registry objects, which the lookup creates when the handle is new.
 */
#include "registry/host_objects.h"

#include "registry/object_manager.h"
#include "registry/rmt_call.h"
#include "registry/rmt_conn.h"
#include "registry/rmt_session.h"
#include "wire/host_gate.h"
#include "wire/host_requests.h"

namespace pt {
namespace {

// The registry's object of class T for a handle the host answered.
template <class T>
std::shared_ptr<T> Registered(uint32_t handle, ObjectRef (tObjectManager::*lookup)(uint32_t)) {
  if (handle == 0 || ObjectManager == nullptr) return nullptr;
  // The lookup goes by handle alone and may find an object of another class; the cast then gives
  // null.
  return std::dynamic_pointer_cast<T>((ObjectManager->*lookup)(handle));
}

std::shared_ptr<void> EnterObject(uint32_t handle) {
  if (ObjectManager == nullptr) return nullptr;
  tObjectManagerItem* item = ObjectManager->FindItem(handle);
  if (item == nullptr || item->Obj == nullptr) return nullptr;
  // Counted here and taken back in LeaveObject, while the returned pointer shares ownership across
  // the request.
  item->Obj->EnterRequest();
  return item->Obj;
}

void LeaveObject(const std::shared_ptr<void>& held) {
  // The void pointer was made from a tInternalClass pointer, so it must be cast back to exactly
  // that type.
  static_cast<tInternalClass*>(held.get())->LeaveRequest();
}

}  // namespace

void LinkRegistryToHost() {
  tHostLink& link = HostLink();
  link.EnterObject = &EnterObject;
  link.LeaveObject = &LeaveObject;
}

std::shared_ptr<tRMTSession> RequestCurrentSession() {
  return Registered<tRMTSession>(RequestCurrentSessionHandle(), &tObjectManager::SessionByHandle);
}

std::shared_ptr<tRMTCall> RequestBlankCall(uint32_t blankHandle, char party) {
  return Registered<tRMTCall>(RequestBlankCallHandle(blankHandle, party),
                              &tObjectManager::CallByHandle);
}

std::shared_ptr<tRMTConn> RequestBlankConnection(uint32_t blankHandle) {
  return Registered<tRMTConn>(RequestBlankConnectionHandle(blankHandle),
                              &tObjectManager::ConnectionByHandle);
}

}  // namespace pt
