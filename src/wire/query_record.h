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

#include "wire/owned_record.h"

namespace pt {

class QueryRecord : public OwnedRecord {
 public:
  // A record of `size` bytes (at least the 48-byte header), all zero but QSize.
  explicit QueryRecord(size_t size);
  size_t Size() const { return Room(); }

  // Sends the record as `function` with QLimit 0x7FFFFFFF and the key halves; the query's
  // status (0: answered). `resultCode` receives the answering side's result code.
  int32_t Run(int32_t function, int32_t keyHigh, int32_t keyLow, int32_t* resultCode = nullptr);
  // The same with a 64-bit database key (low half first; -1 sends (-1, -1)).
  int32_t Run(int32_t function, int64_t dbKey, int32_t* resultCode = nullptr);
};

// The low and high halves of a database key.
inline int32_t DbKeyLow(int64_t key) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(key)));
}
inline int32_t DbKeyHigh(int64_t key) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(key) >> 32));
}

}  // namespace pt
