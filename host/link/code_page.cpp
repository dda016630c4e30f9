#include "link/code_page.h"

#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace pt::host {
namespace {

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

#ifndef _WIN32

namespace {

// The code page's upper half, read once from iconv: the character of each byte 0x80..0xFF, and
// the byte of each character for the way back (0: none). Every one of them lies below U+2200.
constexpr char32_t kBackLimit = 0x2200;
struct Tables {
  char32_t high[128];
  unsigned char back[kBackLimit];
};

const Tables& CodePage() {
  static const Tables tables = [] {
    Tables t{};
    iconv_t cd = iconv_open("UTF-32LE", "CP1251");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error("iconv cannot convert from CP1251 to UTF-32LE");
    }
    for (int b = 0x80; b <= 0xFF; ++b) {
      char in = static_cast<char>(b);
      unsigned char out[4] = {};
      char* src = &in;
      std::size_t left = 1;
      char* dst = reinterpret_cast<char*>(out);
      std::size_t room = sizeof out;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      const bool converted = iconv(cd, &src, &left, &dst, &room) != static_cast<std::size_t>(-1);
      // The one unassigned byte (0x98) travels as the control character of its value, so that
      // every byte comes back as it was sent.
      const char32_t c =
          converted ? static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24)
                    : static_cast<char32_t>(b);
      t.high[b - 0x80] = c;
      if (c < kBackLimit) t.back[c] = static_cast<unsigned char>(b);
    }
    iconv_close(cd);
    return t;
  }();
  return tables;
}

// The character at `pos` of well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF) and its length; length 0 when the bytes there are not one.
std::size_t DecodeUtf8(std::string_view s, std::size_t pos, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(s[pos]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // the second byte's range
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    c = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    c = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (s.size() - pos < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(s[pos + i]);
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
    c = c << 6 | (b & 0x3F);
  }
  return length;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));  // the code page stays in the basic plane
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  }
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);  // the same bytes in both
  const Tables& t = CodePage();
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t c = static_cast<unsigned char>(utf8[pos]);
    std::size_t length = 1;
    if (c >= 0x80) {
      length = DecodeUtf8(utf8, pos, c);
      if (length == 0) {
        out.push_back('?');  // one for each byte that is not UTF-8
        ++pos;
        continue;
      }
      const unsigned char byte = c < kBackLimit ? t.back[c] : 0;
      c = byte != 0 ? byte : U'?';
    }
    out.push_back(static_cast<char>(c));
    pos += length;
  }
  return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  if (IsAscii(cp1251)) return std::string(cp1251);
  const Tables& t = CodePage();
  std::string out;
  out.reserve(cp1251.size() * 2);
  for (const char ch : cp1251) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      AppendUtf8(out, t.high[b - 0x80]);
    }
  }
  return out;
}

#else

namespace {

constexpr UINT kCp1251 = 1251;

std::wstring Wide(UINT codePage, std::string_view text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  std::wstring wide(
      static_cast<std::size_t>(MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0)),
      L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string Narrow(UINT codePage, const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const char* fallback = codePage == CP_UTF8 ? nullptr : "?";
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  std::string text(static_cast<std::size_t>(WideCharToMultiByte(codePage, flags, wide.data(), size,
                                                                nullptr, 0, fallback, nullptr)),
                   '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(),
                      static_cast<int>(text.size()), fallback, nullptr);
  return text;
}

}  // namespace

// Windows maps the unassigned byte to U+0098 and back by itself; malformed UTF-8 becomes U+FFFD
// first, and so "?".
std::string Utf8ToCp1251(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return Narrow(kCp1251, Wide(CP_UTF8, utf8));
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  if (IsAscii(cp1251)) return std::string(cp1251);
  return Narrow(CP_UTF8, Wide(kCp1251, cp1251));
}

#endif

}  // namespace pt::host
