// tRMTConn: the module's object for a connection of the host between two calls, keyed in the
// registry by the host's handle and created on first use.
#pragma once

#include "registry/internal_class.h"

namespace pt {

class tRMTConn : public tInternalClass {
 public:
  explicit tRMTConn(uint32_t handle) : tInternalClass(handle) {}
};

}  // namespace pt
