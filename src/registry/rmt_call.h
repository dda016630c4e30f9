// tRMTCall: the module's object for a call of the host (party A or B of an order), keyed in the
// registry by the host's handle and created on first use.
#pragma once

#include "registry/internal_class.h"

namespace pt {

class tRMTCall : public tInternalClass {
 public:
  explicit tRMTCall(uint32_t handle) : tInternalClass(handle) {}
};

}  // namespace pt
