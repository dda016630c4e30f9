#include "link/code_page.h"

#include <cerrno>
#include <optional>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace pt::host {
namespace {

constexpr unsigned char kUnassigned = 0x98;  // the byte Windows-1251 gives no character
constexpr std::string_view kUnassignedUtf8 = "\xC2\x98";

#ifndef _WIN32

// One iconv conversion descriptor, opened for the call and closed after it.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("iconv cannot convert from ") + from + " to " + to);
    }
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much of the input as it can, appending to out; answers errno of the stop (0 when
  // everything was converted) and leaves `in` at the first byte not converted.
  int Convert(std::string_view& in, std::string& out) {
    char buffer[256];
    while (!in.empty()) {
      char* src = const_cast<char*>(in.data());
      std::size_t left = in.size();
      char* dst = buffer;
      std::size_t room = sizeof buffer;
      const std::size_t done = iconv(cd_, &src, &left, &dst, &room);
      out.append(buffer, static_cast<std::size_t>(dst - buffer));
      in.remove_prefix(in.size() - left);
      if (done == static_cast<std::size_t>(-1) && errno != E2BIG) return errno;
    }
    return 0;
  }

  // The code point of the one UTF-8 character at the start of `in` (a converter to UTF-32BE) and
  // its length in bytes; length 0 when the bytes there are not a character.
  std::size_t OneCharacter(std::string_view in, char32_t& code) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    unsigned char utf32[4];
    for (std::size_t length = 1; length <= 4 && length <= in.size(); ++length) {
      char* src = const_cast<char*>(in.data());
      std::size_t left = length;
      char* dst = reinterpret_cast<char*>(utf32);
      std::size_t room = sizeof utf32;
      if (iconv(cd_, &src, &left, &dst, &room) != static_cast<std::size_t>(-1) && left == 0) {
        code = static_cast<char32_t>(utf32[0] << 24 | utf32[1] << 16 | utf32[2] << 8 | utf32[3]);
        return length;
      }
      if (errno != EINVAL) return 0;  // not the start of a character at all
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return 0;
  }

 private:
  iconv_t cd_;
};

#endif

}  // namespace

#ifndef _WIN32

std::string Utf8ToCp1251(std::string_view utf8) {
  Converter toCp1251("CP1251", "UTF-8");
  std::optional<Converter> toUtf32;
  std::string out;
  out.reserve(utf8.size());
  while (toCp1251.Convert(utf8, out) != 0) {
    // Stopped at a character the code page lacks, or at bytes that are not UTF-8.
    if (!toUtf32) toUtf32.emplace("UTF-32BE", "UTF-8");
    char32_t code = 0;
    const std::size_t length = toUtf32->OneCharacter(utf8, code);
    out.push_back(length > 0 && code == kUnassigned ? static_cast<char>(kUnassigned) : '?');
    utf8.remove_prefix(length > 0 ? length : 1);
  }
  return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  Converter toUtf8("UTF-8", "CP1251");
  std::string out;
  out.reserve(cp1251.size() * 2);
  while (toUtf8.Convert(cp1251, out) != 0) {
    // Only the unassigned byte stops it.
    out.append(static_cast<unsigned char>(cp1251.front()) == kUnassigned ? kUnassignedUtf8 : "?");
    cp1251.remove_prefix(1);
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
  return Narrow(kCp1251, Wide(CP_UTF8, utf8));
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  return Narrow(CP_UTF8, Wide(kCp1251, cp1251));
}

#endif

}  // namespace pt::host
