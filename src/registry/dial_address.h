// tDialAddress: the 401-byte dial-address entry that travels whole between a
// blank, a call and the host, and tRMTDialAddressList, up to ten of them with
// the 4415-byte form blank command 0x3001F hands to the host. Bytes the module
// does not name are carried unchanged. The layout is the header's PT_DIAL_*.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pt_module.h"

namespace pt {

class tDialAddress {
 public:
  using Bytes = std::array<uint8_t, PT_DIAL_ADDRESS_SIZE>;

  // All bytes 0.
  tDialAddress() : bytes_{} {}
  // A copy of the 401 bytes at `source`.
  static tDialAddress FromBytes(const uint8_t* source);
  const Bytes& Raw() const { return bytes_; }
  // Writes the 401 bytes to `target`.
  void CopyTo(uint8_t* target) const;

  int32_t Channel() const;
  void SetChannel(int32_t v);
  int32_t AddrId1() const;
  void SetAddrId1(int32_t v);
  int32_t AddrId2() const;
  void SetAddrId2(int32_t v);
  uint8_t Flag45() const { return bytes_[PT_DIAL_FLAG_45]; }
  void SetFlag45(uint8_t v) { bytes_[PT_DIAL_FLAG_45] = v; }
  uint8_t Flag147() const { return bytes_[PT_DIAL_FLAG_147]; }
  void SetFlag147(uint8_t v) { bytes_[PT_DIAL_FLAG_147] = v; }

  // Texts read back up to their length byte, a length above the capacity
  // being cut to the capacity. Setters cut to the capacity and zero the
  // rest of the text's characters.
  std::string Number() const { return Text(PT_DIAL_NUMBER, PT_DIAL_NUMBER_CHARS); }
  void SetNumber(std::string_view v) { SetText(PT_DIAL_NUMBER, PT_DIAL_NUMBER_CHARS, v); }
  std::string LongNumber() const { return Text(PT_DIAL_LONG_NUMBER, PT_DIAL_LONG_NUMBER_CHARS); }
  void SetLongNumber(std::string_view v) {
    SetText(PT_DIAL_LONG_NUMBER, PT_DIAL_LONG_NUMBER_CHARS, v);
  }
  std::string ShownNumber() const { return Text(PT_DIAL_SHOWN_NUMBER, PT_DIAL_SHOWN_NUMBER_CHARS); }
  void SetShownNumber(std::string_view v) {
    SetText(PT_DIAL_SHOWN_NUMBER, PT_DIAL_SHOWN_NUMBER_CHARS, v);
  }
  std::string Name() const { return Text(PT_DIAL_NAME, PT_DIAL_NAME_CHARS); }
  void SetName(std::string_view v) { SetText(PT_DIAL_NAME, PT_DIAL_NAME_CHARS, v); }

  bool operator==(const tDialAddress&) const = default;

 private:
  std::string Text(size_t offset, size_t capacity) const;
  void SetText(size_t offset, size_t capacity, std::string_view v);
  Bytes bytes_;
};

// The dial addresses a blank keeps for one party: a count and eleven slots,
// of which at most ten are ever filled.
class tRMTDialAddressList {
 public:
  static constexpr int32_t kMaxAddresses = PT_DIAL_ADDRESS_LIST_MAX;
  static constexpr size_t kSlots = PT_DIAL_LIST_SLOTS;
  static constexpr size_t kSerializedSize = PT_DIAL_ADDRESS_LIST_SIZE;
  static_assert(kSerializedSize == PT_DIAL_LIST_ENTRIES + kSlots * PT_DIAL_ADDRESS_SIZE);

  tRMTDialAddressList() = default;

  // Count := 0; the slots keep their bytes.
  void ClearAddresses() { count_ = 0; }
  int32_t AddressCount() const { return count_; }
  // The entry at `index`, or nullptr when the index is negative or not below
  // the count. Valid while the list lives and is not changed.
  const tDialAddress* AddressAt(int32_t index) const;
  // Copies the entry into the slot at the count and raises the count; a list
  // that already holds ten drops the entry and answers false.
  bool AddAddress(const tDialAddress& entry);

  // The int32 count followed by the eleven 401-byte slots.
  std::array<uint8_t, kSerializedSize> Serialize() const;
  void SerializeTo(uint8_t* target) const;

 private:
  int32_t count_ = 0;
  std::array<tDialAddress, kSlots> slots_{};
};

}  // namespace pt
