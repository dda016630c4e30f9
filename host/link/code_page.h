// The host's texts cross into the module in Windows-1251 and leave it in UTF-8. Converting from
// UTF-8, a character the code page has no byte for and every byte of malformed UTF-8 become "?";
// the code page's one unassigned byte (0x98) travels as U+0098, so every byte comes back as sent.
#pragma once

#include <string>
#include <string_view>

namespace pt::host {

std::string Utf8ToCp1251(std::string_view utf8);
std::string Cp1251ToUtf8(std::string_view cp1251);

}  // namespace pt::host
