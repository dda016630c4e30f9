/*
 * Builds a query in a single buffer of bytes, sends it through RunQuery and reads the answer back
 * out of that buffer. Callers set fields, call Run and then use the readers. Typed access asks
 * Fits first, so a wrong offset shows up only as a skipped write or a zero.
 */
#include "module/query_record.h"

#include <algorithm>
#include <cstring>

#include "module/host_gate.h"
#include "module/record.h"

namespace pt {

// The size is raised to kQueryHeaderSize before InitQuery runs, so the header has room even when a
// caller asks for 0 bytes.
QueryRecord::QueryRecord(size_t size) : bytes_(std::max(size, kQueryHeaderSize), 0) {
  InitQuery(bytes_.data(), bytes_.size());
}

void QueryRecord::SetU8(size_t offset, uint8_t v) {
  if (Fits(offset, 1)) bytes_[offset] = v;
}
void QueryRecord::SetU16(size_t offset, uint16_t v) {
  if (Fits(offset, 2)) StoreU16(bytes_.data() + offset, v);
}
void QueryRecord::SetI32(size_t offset, int32_t v) {
  if (Fits(offset, 4)) StoreI32(bytes_.data() + offset, v);
}
void QueryRecord::SetI64(size_t offset, int64_t v) {
  if (Fits(offset, 8)) StoreI64(bytes_.data() + offset, v);
}
void QueryRecord::SetF64(size_t offset, double v) {
  if (Fits(offset, 8)) StoreF64(bytes_.data() + offset, v);
}

uint8_t QueryRecord::U8(size_t offset) const {
  return Fits(offset, 1) ? bytes_[offset] : 0;
}
uint16_t QueryRecord::U16(size_t offset) const {
  return Fits(offset, 2) ? LoadU16(bytes_.data() + offset) : 0;
}
int32_t QueryRecord::I32(size_t offset) const {
  return Fits(offset, 4) ? LoadI32(bytes_.data() + offset) : 0;
}
int64_t QueryRecord::I64(size_t offset) const {
  return Fits(offset, 8) ? LoadI64(bytes_.data() + offset) : 0;
}
double QueryRecord::F64(size_t offset) const {
  return Fits(offset, 8) ? LoadF64(bytes_.data() + offset) : 0.0;
}

void QueryRecord::PutText(size_t offset, std::string_view text, size_t capacity) {
  if (offset >= bytes_.size()) return;
  // Leave room for the terminator inside the record.
  const size_t room = bytes_.size() - offset - 1;
  // In a 48-byte record at offset 40, room is 7: a ten-character text with capacity 10 fills bytes
  // 40 to 46 and the terminator takes byte 47.
  size_t n = std::min({text.size(), capacity, room});
  n = static_cast<size_t>(
      std::find(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), '\0') - text.begin());
  if (n > 0) std::memcpy(bytes_.data() + offset, text.data(), n);
  bytes_[offset + n] = 0;
}

std::string QueryRecord::Text(size_t offset, size_t capacity) const {
  if (offset >= bytes_.size()) return {};
  const auto* begin = reinterpret_cast<const char*>(bytes_.data() + offset);
  const size_t limit = std::min(capacity, bytes_.size() - offset);
  return std::string(begin, std::find(begin, begin + limit, '\0'));
}

// The upper bound is raised to 0 because std::clamp needs its low bound not above its high one.
// With room 5, an answer of 9 gives 5 and -3 gives 0.
int32_t QueryRecord::Count(size_t offset, int32_t room) const {
  return std::clamp(I32(offset), 0, std::max(room, 0));
}

int32_t QueryRecord::Run(int32_t function, int32_t keyHigh, int32_t keyLow, int32_t* resultCode) {
  int32_t rc = RC_OK;
  const int32_t status = RunQuery(function, bytes_.data(), kQueryLimit, keyHigh, keyLow, &rc);
  SetResultCode(resultCode, rc);
  return status;
}

// Both halves are int32_t, so swapping them would still compile: 0x100000002 must go on as high 1,
// low 2.
int32_t QueryRecord::Run(int32_t function, int64_t dbKey, int32_t* resultCode) {
  return Run(function, DbKeyHigh(dbKey), DbKeyLow(dbKey), resultCode);
}

}  // namespace pt
