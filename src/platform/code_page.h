// Text of a Windows code page as UTF-8, by the system's own converter: iconv here,
// MultiByteToWideChar on Windows. A byte sequence the page does not define becomes '?' and the
// conversion goes on after its first byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pt {

// False, with `out` untouched, when the system cannot convert from this code page.
bool SystemCodePageToUtf8(std::string_view text, int32_t codePage, std::string& out);

}  // namespace pt
