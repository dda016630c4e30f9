#include "wire/host_gate.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "wire/record.h"

namespace pt {

tHostLink& HostLink() {
  static tHostLink link;
  return link;
}

bool CallHost(uint32_t handle, int32_t requestCode, void* record, int32_t* resultCode) {
  SetResultCode(resultCode, RC_NO_HOST);
  const tHostLink& link = HostLink();
  PT_HostCallback callback = link.Callback;
  if (callback == nullptr) return false;
  std::shared_ptr<void> entered;
  auto leave = [&link, &entered] {
    if (entered == nullptr || link.LeaveObject == nullptr) return;
    try {
      link.LeaveObject(entered);
    } catch (...) {
    }
  };
  try {
    if (link.EnterObject != nullptr) entered = link.EnterObject(handle);
    int32_t answer = callback(link.TypeId, handle, requestCode, record, resultCode);
    leave();
    // Only the low byte carries the Boolean.
    return (static_cast<uint32_t>(answer) & 0xFFu) != 0;
  } catch (...) {
    leave();
    SetResultCode(resultCode, RC_EXCEPTION);
    return false;
  }
}

uint8_t* InitQuery(uint8_t* query, size_t size) {
  if (query == nullptr) return nullptr;
  std::memset(query, 0, size);
  if (size < sizeof(uint32_t)) return nullptr;
  StoreU32(query + PT_Q_SIZE, static_cast<uint32_t>(size));
  return query;
}

int32_t RunQuery(int32_t function, uint8_t* query, int32_t limit, int32_t keyHigh, int32_t keyLow,
                 int32_t* resultCode) {
  if (query == nullptr || LoadU32(query + PT_Q_SIZE) < PT_QUERY_HEADER_SIZE) {
    SetResultCode(resultCode, RC_NO_OBJECT);
    return PT_QSTATUS_NO_RECORD;
  }
  const uint32_t qsize = LoadU32(query + PT_Q_SIZE);
  try {
    // The message record's own Size is an int32: a query that cannot be
    // described by one is never sent.
    if (qsize > static_cast<uint32_t>(INT32_MAX) - PT_QUERY_MESSAGE_EXTRA) {
      SetResultCode(resultCode, RC_EXCEPTION);
      return PT_QSTATUS_NOT_ANSWERED;
    }
    std::vector<uint8_t> message(size_t{qsize} + PT_QUERY_MESSAGE_EXTRA, 0);

    StoreI32(query + PT_Q_FUNCTION, function);
    StoreI32(query + PT_Q_LIMIT, limit);
    StoreI32(query + PT_Q_KEY_LO, keyLow);
    StoreI32(query + PT_Q_KEY_HI, keyHigh);
    StoreI32(query + PT_Q_STATUS, PT_QSTATUS_NOT_ANSWERED);
    StoreI32(query + PT_Q_RESULT, RC_EXCEPTION);

    StoreI32(message.data() + PT_HDR_SIZE, static_cast<int32_t>(message.size()));
    StoreU32(message.data() + PT_R_QUERY_QSIZE, qsize);
    std::memcpy(message.data() + PT_R_QUERY_RECORD, query, qsize);

    if (!CallHost(0, PT_REQ_QUERY, message.data(), nullptr)) {
      SetResultCode(resultCode, RC_EXCEPTION);
      return PT_QSTATUS_NOT_ANSWERED;
    }
    // The count the host wrote back is its claim, not ours: never more than
    // the query we sent, never negative. QSize describes our own buffer and
    // stays as we set it.
    int32_t answered = LoadI32(message.data() + PT_R_QUERY_QSIZE);
    size_t count = answered > 0 ? std::min<size_t>(static_cast<size_t>(answered), qsize) : 0;
    std::memcpy(query, message.data() + PT_R_QUERY_RECORD, count);
    StoreU32(query + PT_Q_SIZE, qsize);
    SetResultCode(resultCode, LoadI32(query + PT_Q_RESULT));
    return LoadI32(query + PT_Q_STATUS);
  } catch (...) {
    SetResultCode(resultCode, RC_EXCEPTION);
    return PT_QSTATUS_NOT_ANSWERED;
  }
}

}  // namespace pt
