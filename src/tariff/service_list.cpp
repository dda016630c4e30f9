/*
 * Reads the markers at the start of a service's name and packs them with the item number into one
 * int32.
 */
#include "tariff/service_list.h"

#include "support/cp1251.h"

namespace pt {

tServiceMarkers ParseServiceMarkers(std::string_view name) {
  const std::string_view text = TrimView(name);
  tServiceMarkers markers;
  if (!text.empty() && text.front() == '!') {
    // Only the low 8 bits are kept, so the number may be taken modulo 256 as it is read.
    unsigned group = 0;
    // "!300" runs through 3 and 30 to 300, kept as 44; a non-digit ends the number.
    for (size_t i = 1; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
      group = (group * 10 + static_cast<unsigned>(text[i] - '0')) & 0xFFu;
    }
    markers.Group = static_cast<uint8_t>(group);
    return markers;
  }
  for (char c : text) {
    if (c == '@') {
      markers.Flags |= kServiceFlagAt;
    } else if (c == '^') {
      markers.Flags |= kServiceFlagCaret;
    } else if (c == '~') {
      markers.Flags |= kServiceFlagTilde;
    } else {
      break;
    }
  }
  return markers;
}

int32_t ServiceItemValue(uint16_t itemNumber, tServiceMarkers markers) {
  // Flags 5, group 2 and number 3 give 5 + 512 + 196608 = 197125; numbers from 32768 up make the
  // result negative.
  const uint32_t value =
      uint32_t{markers.Flags} | uint32_t{markers.Group} << 8 | uint32_t{itemNumber} << 16;
  return static_cast<int32_t>(value);
}

}  // namespace pt
