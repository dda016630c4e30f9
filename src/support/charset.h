// Windows character sets (a font's CharSet value) and the code pages of their texts: the text of
// a language file written for one of them becomes UTF-8. Windows-1251 is converted by the module's
// own table; every other code page through the system's converter (platform/code_page.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pt {

// Character sets of the language file's "CharSet" value.
inline constexpr int32_t kAnsiCharSet = 0;
inline constexpr int32_t kDefaultCharSet = 1;
inline constexpr int32_t kRussianCharSet = 204;

// The Windows code page of a character set: 0 ANSI 1252, 1 DEFAULT 1251 (the module's own page),
// 2 SYMBOL 1252, 77 MAC 10000, 128 SHIFTJIS 932, 129 HANGEUL 949, 130 JOHAB 1361, 134 GB2312 936,
// 136 CHINESEBIG5 950, 161 GREEK 1253, 162 TURKISH 1254, 163 VIETNAMESE 1258, 177 HEBREW 1255,
// 178 ARABIC 1256, 186 BALTIC 1257, 204 RUSSIAN 1251, 222 THAI 874, 238 EASTEUROPE 1250,
// 255 OEM 866. Any other value: 1251, as DEFAULT.
int32_t CodePageOfCharSet(int32_t charSet);

// Text of a Windows code page as UTF-8. A byte sequence the page does not define becomes '?' and
// the conversion goes on after its first byte. A code page the system cannot convert is read
// as Windows-1251.
std::string CodePageToUtf8(std::string_view text, int32_t codePage);

}  // namespace pt
