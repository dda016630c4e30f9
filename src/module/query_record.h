// QueryRecord: one directory or tariff query as the module builds it, zero-filled with its
// QSize set, sent through RunQuery. Every field is read and written inside the record's own
// bytes: an answered text stops at its first zero or at its capacity, an answered count is cut
// to the room the record has, so nothing the host writes makes the module read past the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

class QueryRecord {
 public:
  // A record of `size` bytes (at least the 48-byte header), all zero but QSize.
  explicit QueryRecord(size_t size);

  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }
  size_t Size() const { return bytes_.size(); }

  // Field access; a field that would leave the record is not written and reads as 0.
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

  // Writes at most `capacity` characters of `text`, stopping at a zero inside it; the byte
  // behind them stays zero (the area is capacity + 1 bytes).
  void PutText(size_t offset, std::string_view text, size_t capacity);
  // The text at `offset` up to its first zero, at most `capacity` characters.
  std::string Text(size_t offset, size_t capacity) const;
  // A count the host answered at `offset`: a negative count is none, one above `room` is `room`.
  int32_t Count(size_t offset, int32_t room) const;

  // Sends the record as `function` with QLimit 0x7FFFFFFF and the key halves; the query's
  // status (0: answered). `resultCode` receives the answering side's result code.
  int32_t Run(int32_t function, int32_t keyHigh, int32_t keyLow, int32_t* resultCode = nullptr);
  // The same with a 64-bit database key (low half first; -1 sends (-1, -1)).
  int32_t Run(int32_t function, int64_t dbKey, int32_t* resultCode = nullptr);

 private:
  bool Fits(size_t offset, size_t width) const {
    return offset <= bytes_.size() && width <= bytes_.size() - offset;
  }
  std::vector<uint8_t> bytes_;
};

// The low and high halves of a database key.
inline int32_t DbKeyLow(int64_t key) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(key)));
}
inline int32_t DbKeyHigh(int64_t key) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(key) >> 32));
}

}  // namespace pt
