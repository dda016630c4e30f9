/*
 * Opens the blank's tariff context and records in the session state whether it is open for queries
 * or for charging.
 */
#include "tariff/incoming_blank_tar_session.h"

#include "pt_module.h"
#include "wire/record.h"

namespace pt {
namespace {
// What the opening record carries at PT_Q_OPEN_SESSION_FOUR_1 and _FOUR_2.
constexpr int32_t kFour = 4;
}  // namespace

bool tIncomingBlankTarSession::OpenSession(int32_t mode, int32_t blankTypeId, double time) {
  const int64_t key = GetDbKey();
  if (key == kNoDbKey) {
    SetState(kTarSessionClosed);
    return false;
  }
  QueryRecord q(PT_SIZE_Q_OPEN_SESSION);
  q.SetF64(PT_Q_OPEN_SESSION_TIME, time);
  q.SetI32(PT_Q_OPEN_SESSION_MODE, mode);
  q.SetI32(PT_Q_OPEN_SESSION_BLANK_TYPE, blankTypeId);
  q.SetU8(PT_Q_OPEN_SESSION_ZERO_BYTE, 0);
  q.SetI32(PT_Q_OPEN_SESSION_ZERO, 0);
  q.SetI32(PT_Q_OPEN_SESSION_FOUR_1, kFour);
  q.SetI32(PT_Q_OPEN_SESSION_FOUR_2, kFour);
  q.SetI32(PT_Q_OPEN_SESSION_ELEMENT_AT, static_cast<int32_t>(PT_Q_OPEN_SESSION_ELEMENT));
  q.SetI32(PT_Q_OPEN_SESSION_ELEMENT, 0);
  if (q.Run(PT_QF_OPEN_SESSION, key) != 0) {
    // A failed query does not end charging that an earlier call began, whereas a missing key above
    // does reset the state.
    if (GetState() != kTarSessionCharging) SetState(kTarSessionClosed);
    return false;
  }
  // Only the lowest bit decides: mode 0 or 2 gives charging, 1 or 3 gives queries.
  SetState((mode & 1) != 0 ? kTarSessionQueries : kTarSessionCharging);
  return true;
}

}  // namespace pt
