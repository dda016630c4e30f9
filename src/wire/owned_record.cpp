/*
 * Keeps reads and writes of a module-built record inside its byte buffer, which the constructor
 * sizes. The numeric setters and getters ask Fits first and then use the little-endian helpers of
 * record.h, so a field outside the buffer is dropped on write and reads as zero, with no report to
 * the caller. The block, text and count methods cut to what fits instead.
 */
#include "wire/owned_record.h"

#include <algorithm>
#include <cstring>

#include "wire/record.h"

namespace pt {

// The floor of four bytes leaves space for the int32 that RequestRecord stores at offset 0 without
// a bounds check.
OwnedRecord::OwnedRecord(size_t room) : bytes_(std::max(room, sizeof(int32_t)), 0) {}

void OwnedRecord::SetU8(size_t offset, uint8_t v) {
  if (Fits(offset, 1)) bytes_[offset] = v;
}
void OwnedRecord::SetU16(size_t offset, uint16_t v) {
  if (Fits(offset, 2)) StoreU16(bytes_.data() + offset, v);
}
void OwnedRecord::SetI32(size_t offset, int32_t v) {
  if (Fits(offset, 4)) StoreI32(bytes_.data() + offset, v);
}
void OwnedRecord::SetI64(size_t offset, int64_t v) {
  if (Fits(offset, 8)) StoreI64(bytes_.data() + offset, v);
}
void OwnedRecord::SetF64(size_t offset, double v) {
  if (Fits(offset, 8)) StoreF64(bytes_.data() + offset, v);
}

uint8_t OwnedRecord::U8(size_t offset) const {
  return Fits(offset, 1) ? bytes_[offset] : 0;
}
uint16_t OwnedRecord::U16(size_t offset) const {
  return Fits(offset, 2) ? LoadU16(bytes_.data() + offset) : 0;
}
int32_t OwnedRecord::I32(size_t offset) const {
  return Fits(offset, 4) ? LoadI32(bytes_.data() + offset) : 0;
}
int64_t OwnedRecord::I64(size_t offset) const {
  return Fits(offset, 8) ? LoadI64(bytes_.data() + offset) : 0;
}
double OwnedRecord::F64(size_t offset) const {
  return Fits(offset, 8) ? LoadF64(bytes_.data() + offset) : 0.0;
}

void OwnedRecord::SetBytes(size_t offset, const void* data, size_t length) {
  if (data == nullptr || offset >= bytes_.size()) return;
  // The offset test above keeps this subtraction from wrapping. In a 16-byte record, 10 bytes at
  // offset 12 are cut to 4.
  length = std::min(length, bytes_.size() - offset);
  if (length > 0) std::memcpy(bytes_.data() + offset, data, length);
}

void OwnedRecord::CopyOut(size_t offset, void* target, size_t length) const {
  if (target == nullptr || offset >= bytes_.size()) return;
  length = std::min(length, bytes_.size() - offset);
  if (length > 0) std::memcpy(target, bytes_.data() + offset, length);
}

size_t OwnedRecord::PutText(size_t offset, std::string_view text, size_t capacity) {
  if (offset >= bytes_.size()) return 0;
  const size_t room = bytes_.size() - offset - 1;  // the terminator stays inside
  // With 20 bytes and offset 13, room is 6, so the zero lands at byte 19 at the latest.
  size_t n = std::min({text.size(), capacity, room});
  n = static_cast<size_t>(
      std::find(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), '\0') - text.begin());
  if (n > 0) std::memcpy(bytes_.data() + offset, text.data(), n);
  bytes_[offset + n] = 0;
  return n;
}

std::string OwnedRecord::Text(size_t offset, size_t capacity) const {
  if (offset >= bytes_.size()) return {};
  const auto* begin = reinterpret_cast<const char*>(bytes_.data() + offset);
  const size_t limit = std::min(capacity, bytes_.size() - offset);
  // Without a zero inside the limit, find returns its end and the text takes the whole limit.
  return std::string(begin, std::find(begin, begin + limit, '\0'));
}

int32_t OwnedRecord::Count(size_t offset, int32_t room) const {
  // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow.
  return std::clamp(I32(offset), 0, std::max(room, 0));
}

}  // namespace pt
