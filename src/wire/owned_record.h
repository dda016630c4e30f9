// OwnedRecord: a zero-filled record the module builds for the host (a host
// request or a query). Every field is read and written inside the record's own
// bytes: an answered text stops at its first zero or at its capacity, a field
// that would leave the record is not written and reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

class OwnedRecord {
 public:
  // `room` zero bytes (at least 4).
  explicit OwnedRecord(size_t room);

  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }
  size_t Room() const { return bytes_.size(); }

  void SetU8(size_t offset, uint8_t v);
  void SetU16(size_t offset, uint16_t v);
  void SetI32(size_t offset, int32_t v);
  void SetI64(size_t offset, int64_t v);
  void SetF64(size_t offset, double v);
  uint8_t U8(size_t offset) const;
  uint16_t U16(size_t offset) const;
  int32_t I32(size_t offset) const;
  int64_t I64(size_t offset) const;
  double F64(size_t offset) const;
  // Copies `length` bytes in or out; cut at the end of the record.
  void SetBytes(size_t offset, const void* data, size_t length);
  void CopyOut(size_t offset, void* target, size_t length) const;
  // Writes at most `capacity` characters of `text` (stopping at a zero inside
  // it) followed by a zero that stays inside the record; returns how many
  // characters were written.
  size_t PutText(size_t offset, std::string_view text, size_t capacity);
  // The text at `offset` up to its first zero, at most `capacity` characters.
  std::string Text(size_t offset, size_t capacity) const;
  // A count the host answered at `offset`: a negative count is none, one
  // above `room` is `room`.
  int32_t Count(size_t offset, int32_t room) const;

 protected:
  bool Fits(size_t offset, size_t width) const {
    return offset <= bytes_.size() && width <= bytes_.size() - offset;
  }
  std::vector<uint8_t> bytes_;
};

}  // namespace pt
