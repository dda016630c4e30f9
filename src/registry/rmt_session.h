// tRMTSession: the module's object for an operator session of the host, keyed in the registry
// by the host's handle and created on first use. Its operations are session requests; freeing
// it tells the host (REQ_SESSION_RELEASE) when it has a handle.
#pragma once

#include <memory>

#include "registry/internal_class.h"

namespace pt {

class tRMTCall;

class tRMTSession : public tInternalClass {
 public:
  explicit tRMTSession(uint32_t handle) : tInternalClass(handle) {}
  // Sends REQ_SESSION_RELEASE when Handle is not 0; never throws.
  ~tRMTSession() override;

  // Asks the host to select `call` in the session (handle 0 for none).
  virtual bool SelectCall(const tRMTCall* call);

  // The session's call, as the registry's call object for the handle the host
  // answers; none when unanswered, for handle 0, or when that handle is
  // registered as something other than a call.
  std::shared_ptr<tRMTCall> QueryCall();
  // The call the operator has chosen; none as for QueryCall.
  std::shared_ptr<tRMTCall> QueryCurrentCall();

  // Requests without a record; each answers the host's Boolean.
  bool Lock();
  bool Unlock();
  // Puts the order back into the queue of open orders.
  bool ToOpenQueue();
  bool ConnectionDone();
  // Attaches `call` (handle 0 for none) as party 'A' or 'B'.
  bool AttachCallAs(const tRMTCall* call, char party);
};

}  // namespace pt
