// The catalogue of services and service notes the tariff subsystem offers a blank: one entry per
// item, its code text with an int32 value of flags + 256 * group + 65536 * item number. The
// group and flags are read from markers at the start of the item's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

struct tServiceItem {
  std::string Code;
  int32_t Value = 0;
};
using tServiceList = std::vector<tServiceItem>;

// Flags of an item name's leading markers.
enum ServiceFlag : uint8_t { kServiceFlagAt = 1, kServiceFlagCaret = 2, kServiceFlagTilde = 4 };

struct tServiceMarkers {
  uint8_t Group = 0;
  uint8_t Flags = 0;
};

// The name is trimmed; "!" followed by digits gives the group those digits write (low 8 bits,
// 0 without digits) and no flags; otherwise each leading "@", "^" or "~" adds flag 1, 2 or 4.
tServiceMarkers ParseServiceMarkers(std::string_view name);

// flags + 256 * group + 65536 * item number, as an int32.
int32_t ServiceItemValue(uint16_t itemNumber, tServiceMarkers markers);
// The item number of an entry's value: its upper 16 bits.
inline uint16_t ServiceItemNumber(int32_t value) {
  return static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16);
}

}  // namespace pt
