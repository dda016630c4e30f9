/*
 * Prepares the phones text for entering and leaving the field, and filters typing by the caret's
 * place relative to fixedLength.
 */
#include "support/phone_list.h"

#include "support/cp1251.h"

namespace pt {

std::string PhoneListEntered(std::string_view text, int32_t& fixedLength) {
  std::string list = Trim(text);
  fixedLength = static_cast<int32_t>(list.size());
  if (!list.empty()) {
    if (list.back() == ',') {
      // "123," and "123" both give "123," with fixedLength 3.
      --fixedLength;
    } else {
      list += ',';
    }
  }
  return list;
}

std::string PhoneListLeft(std::string_view text) {
  std::string_view list = TrimView(text);
  if (!list.empty() && list.back() == ',') list.remove_suffix(1);
  return std::string(list);
}

bool IsPhoneListChar(char c) {
  // Where char is signed, bytes from 0xC0 up would be negative and fail the comparison.
  const auto b = static_cast<unsigned char>(c);
  return b == ' ' || b == ',' || b == '-' || b == '.' || b == '_' || (b >= '0' && b <= '9') ||
         (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b >= 0xC0;
}

bool PhoneListAccepts(int32_t caret, int32_t fixedLength, char c) {
  if (caret == fixedLength) return c == ' ' || c == ',';
  return caret > fixedLength && IsPhoneListChar(c);
}

}  // namespace pt
