// tRMTSession: the module's object for an operator session of the host, keyed in the
// registry by the host's handle and created on first use.
#pragma once

#include "registry/internal_class.h"

namespace pt {

class tRMTSession : public tInternalClass {
 public:
  explicit tRMTSession(uint32_t handle) : tInternalClass(handle) {}
};

}  // namespace pt
