/*
 * Prepares a query buffer of at least header size through InitQuery and sends it through RunQuery;
 * the overload with a 64-bit key splits it into halves and forwards.
 */
#include "wire/query_record.h"

#include <algorithm>
#include <cstring>

#include "wire/host_gate.h"
#include "wire/record.h"

namespace pt {

QueryRecord::QueryRecord(size_t size) : OwnedRecord(std::max<size_t>(size, PT_QUERY_HEADER_SIZE)) {
  InitQuery(bytes_.data(), bytes_.size());
}

int32_t QueryRecord::Run(int32_t function, int32_t keyHigh, int32_t keyLow, int32_t* resultCode) {
  // The caller gets RC_OK if RunQuery leaves this untouched.
  int32_t rc = RC_OK;
  const int32_t status = RunQuery(function, bytes_.data(), PT_QUERY_LIMIT, keyHigh, keyLow, &rc);
  SetResultCode(resultCode, rc);
  return status;
}

int32_t QueryRecord::Run(int32_t function, int64_t dbKey, int32_t* resultCode) {
  return Run(function, DbKeyHigh(dbKey), DbKeyLow(dbKey), resultCode);
}

}  // namespace pt
