// The module's single gate to the host callback, and the query layer that
// carries directory and tariff queries through request 0x50001. A request
// that is not answered (false, or no callback) leaves the caller's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "pt_module.h"

namespace pt {

// What the gate needs of the module, set when it starts and cleared when it stops.
struct tHostLink {
  // None: every request goes unanswered with RC_NO_HOST.
  PT_HostCallback Callback = nullptr;
  // The blank type number every request carries.
  int32_t TypeId = 0;
  // Holds the registered object of a handle for the length of a request (empty when there is
  // none): the object counts the request and stays alive until LeaveObject.
  std::shared_ptr<void> (*EnterObject)(uint32_t handle) = nullptr;
  void (*LeaveObject)(const std::shared_ptr<void>& held) = nullptr;
};

// The process's link; the module's single thread only.
tHostLink& HostLink();

// Sends one host request about `handle` (0 for module-level requests). Counts
// the request on the registered object of that handle while it runs, and
// keeps that object alive even if the host frees it from inside the request.
// No callback: false with RC_NO_HOST; an error inside the callback: false
// with RC_EXCEPTION.
bool CallHost(uint32_t handle, int32_t requestCode, void* record, int32_t* resultCode);

// Query records (PT_Q_*): the 48-byte header followed by the function's own fields.

// Zero-fills the record and sets QSize; returns it (nullptr for nullptr).
uint8_t* InitQuery(uint8_t* query, size_t size);

// Runs a query through REQ_QUERY and returns its status (0 = answered). A
// missing or short record: 1 with RC_NO_OBJECT; no answer: 3 with RC_EXCEPTION.
// The answer is copied back into `query` (never more than its QSize).
int32_t RunQuery(int32_t function, uint8_t* query, int32_t limit, int32_t keyHigh, int32_t keyLow,
                 int32_t* resultCode);

}  // namespace pt
