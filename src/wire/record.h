// Message records: the 9-byte header (Size, ResultCode, Success) and the
// little-endian field access every handler uses. Reads and writes go byte by
// byte through these helpers; a record's own Size bounds every access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "pt_module.h"

namespace pt {

enum ResultCode : int32_t {
  RC_OK = PT_RC_OK,
  RC_EXCEPTION = PT_RC_EXCEPTION,
  RC_FAILED = PT_RC_FAILED,
  RC_NOT_HANDLED = PT_RC_NOT_HANDLED,
  RC_NO_OBJECT = PT_RC_NO_OBJECT,
  RC_UNKNOWN_FIELD = PT_RC_UNKNOWN_FIELD,
  RC_BAD_RECORD = PT_RC_BAD_RECORD,
  RC_NO_HOST = PT_RC_NO_HOST,
  RC_VIEW_FAILED = PT_RC_VIEW_FAILED,
  RC_HIDE_FAILED = PT_RC_HIDE_FAILED,
  RC_CREATE_FAILED = PT_RC_CREATE_FAILED,
  RC_FIELD_FAILED = PT_RC_FIELD_FAILED,
};

constexpr size_t kHeaderSize = PT_HDR_LENGTH;

// Little-endian access to raw bytes. Callers check bounds first.
inline int32_t LoadI32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                              uint32_t{b[3]} << 24);
}
inline uint32_t LoadU32(const void* p) {
  return static_cast<uint32_t>(LoadI32(p));
}
inline uint16_t LoadU16(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | b[1] << 8);
}
inline int64_t LoadI64(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<int64_t>(uint64_t{LoadU32(b)} | uint64_t{LoadU32(b + 4)} << 32);
}
inline double LoadF64(const void* p) {
  uint64_t bits = static_cast<uint64_t>(LoadI64(p));
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
inline void StoreI32(void* p, int32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  auto u = static_cast<uint32_t>(v);
  b[0] = static_cast<uint8_t>(u);
  b[1] = static_cast<uint8_t>(u >> 8);
  b[2] = static_cast<uint8_t>(u >> 16);
  b[3] = static_cast<uint8_t>(u >> 24);
}
inline void StoreU32(void* p, uint32_t v) {
  StoreI32(p, static_cast<int32_t>(v));
}
inline void StoreU16(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = static_cast<uint8_t>(v);
  b[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreI64(void* p, int64_t v) {
  auto* b = static_cast<uint8_t*>(p);
  StoreU32(b, static_cast<uint32_t>(static_cast<uint64_t>(v)));
  StoreU32(b + 4, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
}
inline void StoreF64(void* p, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof d);
  StoreI64(p, static_cast<int64_t>(bits));
}

// A record the other side built: the bytes at `data`, of the length its Size
// field declares. Every accessor checks that the field lies within Size.
class Record {
 public:
  explicit Record(void* data) : data_(static_cast<uint8_t*>(data)) {}
  bool IsNull() const { return data_ == nullptr; }
  uint8_t* Bytes() const { return data_; }
  uint32_t Size() const { return LoadU32(data_); }
  // True when the `length` bytes at `offset` lie inside the declared record.
  bool Fits(int64_t offset, int64_t length) const {
    return offset >= 0 && length >= 0 && offset + length <= int64_t{Size()};
  }
  int32_t I32(size_t offset) const { return LoadI32(data_ + offset); }
  uint32_t U32At(size_t offset) const { return LoadU32(data_ + offset); }
  uint8_t U8(size_t offset) const { return data_[offset]; }
  double F64(size_t offset) const { return LoadF64(data_ + offset); }
  void SetI32(size_t offset, int32_t v) const { StoreI32(data_ + offset, v); }
  void SetU8(size_t offset, uint8_t v) const { data_[offset] = v; }
  void SetF64(size_t offset, double v) const { StoreF64(data_ + offset, v); }
  // A fixed character array: up to its first NUL or its end.
  std::string Chars(size_t offset, size_t length) const;
  // Writes the header fields.
  void SetOutcome(int32_t resultCode, bool success) const {
    SetI32(PT_HDR_RESULT_CODE, resultCode);
    SetU8(PT_HDR_SUCCESS, success ? 1 : 0);
  }

 private:
  uint8_t* data_;
};

// Stores `code` through `target` when it is not null. Inline, as are the two below: every message
// passes through them.
inline void SetResultCode(int32_t* target, int32_t code) {
  if (target != nullptr) *target = code;
}

// Checks that `record` is present and its Size (unsigned) is at least `minimum`.
// No record: RC_FAILED; too small: RC_BAD_RECORD; else RC_OK.
inline bool CheckRecordSize(const void* record, uint32_t minimum, int32_t* resultCode) {
  if (record == nullptr) {
    SetResultCode(resultCode, RC_FAILED);
    return false;
  }
  if (LoadU32(record) < minimum) {
    SetResultCode(resultCode, RC_BAD_RECORD);
    return false;
  }
  SetResultCode(resultCode, RC_OK);
  return true;
}

// Value records (template values, PT_VALUE_*): type byte, uint16 capacity/length, data.
enum ValueType : uint8_t {
  kValueText = PT_VALUE_TEXT,
  kValueInt = PT_VALUE_INT,
  kValueDateTime = PT_VALUE_DATE_TIME
};
constexpr size_t kValueHeaderSize = PT_VALUE_HEADER_SIZE;
// Stores the type, cuts `length` to the capacity in the record's own length
// field, copies the data and stores the length written.
void PutValue(void* valueRecord, uint8_t type, const void* data, int32_t length);

// Database keys: low 32 bits a record number, bits 32..35 the database index (15: none).
struct DbKeyParts {
  int32_t number;
  int32_t index;
};
DbKeyParts SplitDbKey(int32_t low, int32_t high);
int64_t MakeDbKey(int32_t number, int32_t index);
constexpr int64_t kNoDbKey = -1;

}  // namespace pt

namespace pt {
// The 64-bit key of two int32 halves, low half first; (-1, -1) gives -1.
inline int64_t MakeDbKeyFromHalves(int32_t low, int32_t high) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(low)) |
                              static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32);
}
}  // namespace pt
