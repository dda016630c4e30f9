/*
 * Holds a host request in a zero-filled buffer that starts with its Size, and passes that buffer
 * to CallHost. Callers fill fields, call Send and read the answer from the same bytes. Accesses
 * are bounded by the buffer's real length, not by the declared Size.
 */
#include "module/request_record.h"

#include <algorithm>
#include <cstring>

#include "module/host_gate.h"
#include "module/record.h"

namespace pt {

// The buffer has at least four bytes so that storing Size fits. With size 40 and room 100 it holds
// 100 bytes, while its first field still says 40.
RequestRecord::RequestRecord(int32_t size, size_t room)
    : bytes_(std::max(room, sizeof(int32_t)), 0) {
  StoreI32(bytes_.data(), size);
}

void RequestRecord::SetU8(size_t offset, uint8_t v) {
  if (Fits(offset, 1)) bytes_[offset] = v;
}

void RequestRecord::SetI32(size_t offset, int32_t v) {
  if (Fits(offset, 4)) StoreI32(bytes_.data() + offset, v);
}

void RequestRecord::SetI64(size_t offset, int64_t v) {
  if (Fits(offset, 8)) StoreI64(bytes_.data() + offset, v);
}

uint8_t RequestRecord::U8(size_t offset) const {
  return Fits(offset, 1) ? bytes_[offset] : 0;
}

int32_t RequestRecord::I32(size_t offset) const {
  return Fits(offset, 4) ? LoadI32(bytes_.data() + offset) : 0;
}

int64_t RequestRecord::I64(size_t offset) const {
  return Fits(offset, 8) ? LoadI64(bytes_.data() + offset) : 0;
}

double RequestRecord::F64(size_t offset) const {
  return Fits(offset, 8) ? LoadF64(bytes_.data() + offset) : 0.0;
}

void RequestRecord::SetBytes(size_t offset, const void* data, size_t length) {
  if (data == nullptr || offset >= bytes_.size()) return;
  std::memcpy(bytes_.data() + offset, data, std::min(length, bytes_.size() - offset));
}

void RequestRecord::CopyOut(size_t offset, void* target, size_t length) const {
  if (target == nullptr || offset >= bytes_.size()) return;
  std::memcpy(target, bytes_.data() + offset, std::min(length, bytes_.size() - offset));
}

// A text may run up to the record's last byte, and then no terminator is written: at offset 16 of
// a 20-byte record, six characters are cut to four and 4 is returned.
size_t RequestRecord::PutText(size_t offset, std::string_view text, size_t capacity) {
  if (offset >= bytes_.size()) return 0;
  size_t n = std::min({text.size(), capacity, bytes_.size() - offset});
  n = std::find(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), '\0') - text.begin();
  if (n > 0) std::memcpy(bytes_.data() + offset, text.data(), n);
  if (offset + n < bytes_.size()) bytes_[offset + n] = 0;
  return n;
}

std::string RequestRecord::Text(size_t offset, size_t capacity) const {
  if (offset >= bytes_.size()) return {};
  const auto* p = reinterpret_cast<const char*>(bytes_.data() + offset);
  size_t limit = std::min(capacity, bytes_.size() - offset);
  // The search is bounded because a text that fills the record has no zero behind it.
  return std::string(p, ::strnlen(p, limit));
}

// The host's result code stays in the local rc; callers learn only the Boolean.
bool RequestRecord::Send(uint32_t handle, int32_t code) {
  int32_t rc = RC_OK;
  return CallHost(handle, code, bytes_.data(), &rc);
}

bool SendBareRequest(uint32_t handle, int32_t code) {
  int32_t rc = RC_OK;
  return CallHost(handle, code, nullptr, &rc);
}

}  // namespace pt
