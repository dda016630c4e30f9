// RequestRecord: the record of one host request as the module builds it. It is
// zero-filled, carries its Size, and reads the host's answer only inside its own
// bytes: a text stops at its first NUL or at the end of the area it may use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

class RequestRecord {
 public:
  // A record of `size` bytes whose Size field says `size`.
  explicit RequestRecord(int32_t size) : RequestRecord(size, static_cast<size_t>(size)) {}
  // A record that occupies `room` bytes but whose Size field says `size`
  // (a request whose answer may run behind its declared Size).
  RequestRecord(int32_t size, size_t room);

  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }
  size_t Room() const { return bytes_.size(); }

  // Field access; a field that would leave the record is ignored on write and
  // read as 0.
  void SetU8(size_t offset, uint8_t v);
  void SetI32(size_t offset, int32_t v);
  void SetI64(size_t offset, int64_t v);
  uint8_t U8(size_t offset) const;
  int32_t I32(size_t offset) const;
  int64_t I64(size_t offset) const;
  double F64(size_t offset) const;
  // Copies `length` bytes in or out; cut at the end of the record.
  void SetBytes(size_t offset, const void* data, size_t length);
  void CopyOut(size_t offset, void* target, size_t length) const;
  // Writes at most `capacity` characters of `text` (stopping at a NUL inside
  // it) and returns how many were written. The byte behind them is left 0.
  size_t PutText(size_t offset, std::string_view text, size_t capacity);
  // The text at `offset` up to its first NUL, at most `capacity` characters.
  std::string Text(size_t offset, size_t capacity) const;

  // Sends the record as request `code` about `handle`; the host's Boolean.
  bool Send(uint32_t handle, int32_t code);

 private:
  bool Fits(size_t offset, size_t width) const {
    return offset <= bytes_.size() && width <= bytes_.size() - offset;
  }
  std::vector<uint8_t> bytes_;
};

// Sends request `code` about `handle` with no record; the host's Boolean.
bool SendBareRequest(uint32_t handle, int32_t code);

}  // namespace pt
