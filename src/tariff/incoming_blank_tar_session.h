// tIncomingBlankTarSession: the tariff session of an incoming blank. It adds the opening of the
// blank's tariff context, for queries or for charging, which sets the session's state.
#pragma once

#include <cstdint>

#include "tariff/blank_tar_session.h"

namespace pt {

class tIncomingBlankTarSession : public tBlankTarSession {
 public:
  using tBlankTarSession::tBlankTarSession;

  // Function 20 with `mode` (1 queries, 0 charging), the blank type and `time` as given. On
  // success the state becomes 1 when the mode's lowest bit is set, else 2; on failure it stays 2
  // when it was 2 and becomes 0 otherwise. Without a database key: state 0, false, not sent.
  virtual bool OpenSession(int32_t mode, int32_t blankTypeId, double time);
};

}  // namespace pt
