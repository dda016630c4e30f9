/*
 * Sends host requests through CallHost, with a record that starts with its declared Size or with
 * none, and returns the host's Boolean while dropping the result code.
 */
#include "wire/request_record.h"

#include <algorithm>
#include <cstring>

#include "wire/host_gate.h"
#include "wire/record.h"

namespace pt {

RequestRecord::RequestRecord(int32_t size, size_t room) : OwnedRecord(room) {
  StoreI32(bytes_.data(), size);
}

bool RequestRecord::Send(uint32_t handle, int32_t code) {
  int32_t rc = RC_OK;
  return CallHost(handle, code, bytes_.data(), &rc);
}

bool SendBareRequest(uint32_t handle, int32_t code) {
  int32_t rc = RC_OK;
  return CallHost(handle, code, nullptr, &rc);
}

}  // namespace pt
