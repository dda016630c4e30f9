// RequestRecord: the record of one host request as the module builds it. It is
// zero-filled, carries its Size, and reads the host's answer only inside its own
// bytes: a text stops at its first NUL or at the end of the area it may use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "wire/owned_record.h"

namespace pt {

class RequestRecord : public OwnedRecord {
 public:
  // A record of `size` bytes whose Size field says `size`.
  explicit RequestRecord(int32_t size) : RequestRecord(size, static_cast<size_t>(size)) {}
  // A record that occupies `room` bytes but whose Size field says `size`
  // (a request whose answer may run behind its declared Size).
  RequestRecord(int32_t size, size_t room);

  // Sends the record as request `code` about `handle`; the host's Boolean.
  bool Send(uint32_t handle, int32_t code);
};

// Sends request `code` about `handle` with no record; the host's Boolean.
bool SendBareRequest(uint32_t handle, int32_t code);

}  // namespace pt
