/*
 * Implements the record helpers that are not inline: fixed character arrays, value records and
 * database keys.
 */
#include "wire/record.h"

#include <algorithm>

namespace pt {

std::string Record::Chars(size_t offset, size_t length) const {
  const char* p = reinterpret_cast<const char*>(data_ + offset);
  return std::string(p, ::strnlen(p, length));
}

void PutValue(void* valueRecord, uint8_t type, const void* data, int32_t length) {
  if (valueRecord == nullptr) return;
  auto* v = static_cast<uint8_t*>(valueRecord);
  v[PT_VALUE_TYPE] = type;
  if (data == nullptr) length = 0;
  // The length field is the capacity on entry and the bytes written on return, so a repeated call
  // is bound by the earlier length.
  int32_t capacity = LoadU16(v + PT_VALUE_LENGTH);
  length = std::min(length, capacity);
  if (length > 0) std::memcpy(v + PT_VALUE_DATA, data, static_cast<size_t>(length));
  StoreU16(v + PT_VALUE_LENGTH, static_cast<uint16_t>(std::max(length, 0)));
}

DbKeyParts SplitDbKey(int32_t low, int32_t high) {
  int32_t index = high & 0xF;
  return {low, index == 15 ? -1 : index};
}

int64_t MakeDbKey(int32_t number, int32_t index) {
  // Number 7 with index 2 gives 0x200000007. The uint32_t cast keeps a negative number out of the
  // index bits.
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(number)) |
                              static_cast<uint64_t>(index & 0xF) << 32);
}

}  // namespace pt
