#include "tariff/incoming_blank_tar_session.h"

#include "tariff/session_records.h"
#include "wire/record.h"

namespace pt {

bool tIncomingBlankTarSession::OpenSession(int32_t mode, int32_t blankTypeId, double time) {
  namespace r = session_records::open;
  const int64_t key = GetDbKey();
  if (key == kNoDbKey) {
    SetState(kTarSessionClosed);
    return false;
  }
  QueryRecord q(r::kSize);
  q.SetF64(r::kTime, time);
  q.SetI32(r::kMode, mode);
  q.SetI32(r::kBlankType, blankTypeId);
  q.SetU8(r::kZeroByte, 0);
  q.SetI32(r::kZero, 0);
  q.SetI32(r::kFour1, r::kFour);
  q.SetI32(r::kFour2, r::kFour);
  q.SetI32(r::kElementAt, static_cast<int32_t>(r::kElement));
  q.SetI32(r::kElement, 0);
  if (q.Run(r::kFunction, key) != 0) {
    if (GetState() != kTarSessionCharging) SetState(kTarSessionClosed);
    return false;
  }
  SetState((mode & 1) != 0 ? kTarSessionQueries : kTarSessionCharging);
  return true;
}

}  // namespace pt
