/*
 * Keeps a dial address as its raw bytes and reads or writes single fields in place. A text is a
 * length byte followed by a fixed run of characters. The list fills fixed slots from the front,
 * and its serialized form has the same size whatever the count.
 */
#include "registry/dial_address.h"

#include <algorithm>
#include <cstring>

#include "pt_module.h"
#include "wire/record.h"

namespace pt {

// A null source gives an entry of zero bytes.
tDialAddress tDialAddress::FromBytes(const uint8_t* source) {
  tDialAddress entry;
  if (source != nullptr) std::memcpy(entry.bytes_.data(), source, PT_DIAL_ADDRESS_SIZE);
  return entry;
}

void tDialAddress::CopyTo(uint8_t* target) const {
  if (target != nullptr) std::memcpy(target, bytes_.data(), PT_DIAL_ADDRESS_SIZE);
}

int32_t tDialAddress::Channel() const {
  return LoadI32(bytes_.data() + PT_DIAL_CHANNEL);
}
void tDialAddress::SetChannel(int32_t v) {
  StoreI32(bytes_.data() + PT_DIAL_CHANNEL, v);
}
int32_t tDialAddress::AddrId1() const {
  return LoadI32(bytes_.data() + PT_DIAL_ADDR_ID1);
}
void tDialAddress::SetAddrId1(int32_t v) {
  StoreI32(bytes_.data() + PT_DIAL_ADDR_ID1, v);
}
int32_t tDialAddress::AddrId2() const {
  return LoadI32(bytes_.data() + PT_DIAL_ADDR_ID2);
}
void tDialAddress::SetAddrId2(int32_t v) {
  StoreI32(bytes_.data() + PT_DIAL_ADDR_ID2, v);
}

std::string tDialAddress::Text(size_t offset, size_t capacity) const {
  // The stored length can exceed the field, since FromBytes copies it unchecked: with a capacity
  // of 20, a length byte of 200 still reads 20 characters and stays out of the bytes that follow.
  size_t length = std::min<size_t>(bytes_[offset], capacity);
  return std::string(reinterpret_cast<const char*>(bytes_.data() + offset + 1), length);
}

void tDialAddress::SetText(size_t offset, size_t capacity, std::string_view v) {
  size_t length = std::min(v.size(), capacity);
  bytes_[offset] = static_cast<uint8_t>(length);
  uint8_t* chars = bytes_.data() + offset + 1;
  if (length > 0) std::memcpy(chars, v.data(), length);
  // Equality compares the raw bytes, so leftovers of a longer text would make two entries with the
  // same text differ.
  std::memset(chars + length, 0, capacity - length);
}

const tDialAddress* tRMTDialAddressList::AddressAt(int32_t index) const {
  if (index < 0 || index >= count_) return nullptr;
  return &slots_[static_cast<size_t>(index)];
}

bool tRMTDialAddressList::AddAddress(const tDialAddress& entry) {
  if (count_ >= kMaxAddresses) return false;
  slots_[static_cast<size_t>(count_)] = entry;
  ++count_;
  return true;
}

std::array<uint8_t, tRMTDialAddressList::kSerializedSize> tRMTDialAddressList::Serialize() const {
  std::array<uint8_t, kSerializedSize> out{};
  SerializeTo(out.data());
  return out;
}

void tRMTDialAddressList::SerializeTo(uint8_t* target) const {
  if (target == nullptr) return;
  StoreI32(target + PT_DIAL_LIST_COUNT, count_);
  // Slots at or past the count are written too; after ClearAddresses they still hold their earlier
  // bytes, so a reader must go by the count.
  for (size_t i = 0; i < kSlots; ++i) {
    slots_[i].CopyTo(target + PT_DIAL_LIST_ENTRIES + i * PT_DIAL_ADDRESS_SIZE);
  }
}

}  // namespace pt
