// The called party's list of telephone numbers, as texts: what the phones field holds when the
// operator enters it (the fixed part and a separating comma), what it holds when left, and what
// may be typed after the fixed part once the field is read-only. Texts are Windows-1251.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pt {

// The field's text on entry: trimmed; a comma appended unless it is empty or ends with one.
// fixedLength becomes the length of the trimmed text without that comma.
std::string PhoneListEntered(std::string_view text, int32_t& fixedLength);

// The field's text when left: trimmed, one trailing comma removed.
std::string PhoneListLeft(std::string_view text);

// A character that may be appended to a read-only list: blank, comma, hyphen, full stop, digits,
// Latin letters, underscore, Cyrillic А to я (0xC0 to 0xFF).
bool IsPhoneListChar(char c);

// Whether a read-only list takes `c` typed at `caret`: at the end of the fixed part only a blank
// or a comma, after it any character of IsPhoneListChar, inside it nothing.
bool PhoneListAccepts(int32_t caret, int32_t fixedLength, char c);

// Whether Backspace at `caret` deletes in a read-only list: only what lies after the fixed part
// and the comma that follows it.
inline bool PhoneListDeletes(int32_t caret, int32_t fixedLength) {
  return caret - 1 > fixedLength;
}

}  // namespace pt
