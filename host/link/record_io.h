// Bounded little-endian access to a record built by the other side of the boundary. Every read
// and write checks its bytes against the record's length first; a read or write out of bounds
// does nothing, answers zero or an empty text, and clears ok() for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pt::host {

class RecordView {
 public:
  RecordView(uint8_t* data, size_t size) : data_(data), size_(data == nullptr ? 0 : size) {}

  size_t size() const { return size_; }
  uint8_t* data() const { return data_; }
  bool ok() const { return ok_; }
  // Whether `width` bytes from `offset` lie inside the record (does not touch ok()).
  bool Fits(size_t offset, size_t width) const {
    return offset <= size_ && width <= size_ - offset;
  }
  // A view of `width` bytes from `offset`; an empty, failed view when they do not fit.
  RecordView Sub(size_t offset, size_t width);

  uint8_t U8(size_t offset);
  uint16_t U16(size_t offset);
  int32_t I32(size_t offset);
  int64_t I64(size_t offset);
  double F64(size_t offset);
  // A zero-terminated text in an area of `area` bytes: up to the first zero byte, the end of the
  // area or the end of the record, whichever comes first.
  std::string Text(size_t offset, size_t area);
  // A length-prefixed text of at most `capacity` characters.
  std::string ShortText(size_t offset, size_t capacity);

  void SetU8(size_t offset, uint8_t v);
  void SetU16(size_t offset, uint16_t v);
  void SetI32(size_t offset, int32_t v);
  void SetI64(size_t offset, int64_t v);
  void SetF64(size_t offset, double v);
  // Writes at most `maxChars` characters and a zero byte; fails when those bytes do not fit.
  void SetText(size_t offset, size_t maxChars, std::string_view text);
  // One length byte and at most `capacity` characters.
  void SetShortText(size_t offset, size_t capacity, std::string_view text);
  void Fill(size_t offset, size_t width, uint8_t value);

 private:
  bool Check(size_t offset, size_t width);
  uint8_t* data_;
  size_t size_;
  bool ok_ = true;
};

}  // namespace pt::host
