// tRMTConn: the module's object for a connection of the host between two calls, keyed in the
// registry by the host's handle and created on first use. Its operations are connection
// requests; an unanswered request gives the documented default.
#pragma once

#include "registry/internal_class.h"

namespace pt {

class tRMTConn : public tInternalClass {
 public:
  explicit tRMTConn(uint32_t handle) : tInternalClass(handle) {}

  // The connection's state (1 is what the blank tests for); -1 when unanswered.
  int32_t GetConnState();
  // Tells the host whether the talk is within the warning time of its limit.
  bool SetLimitFlag(bool withinWarning);
  bool BreakConnection();
};

}  // namespace pt
