/*
 * Sends a connection's requests under its handle; the state comes back, and the limit flag goes
 * out, in the record's value field.
 */
#include "registry/rmt_conn.h"

#include "pt_module.h"
#include "wire/request_record.h"

namespace pt {

int32_t tRMTConn::GetConnState() {
  RequestRecord r(PT_SIZE_REQ_INT);
  return r.Send(Handle, PT_REQ_CONN_GET_STATE) ? r.I32(PT_R_VALUE) : -1;
}

bool tRMTConn::SetLimitFlag(bool withinWarning) {
  RequestRecord r(PT_SIZE_REQ_INT);
  r.SetI32(PT_R_VALUE, withinWarning ? 1 : 0);
  return r.Send(Handle, PT_REQ_CONN_SET_LIMIT_FLAG);
}

bool tRMTConn::BreakConnection() {
  return SendBareRequest(Handle, PT_REQ_CONN_BREAK);
}

}  // namespace pt
