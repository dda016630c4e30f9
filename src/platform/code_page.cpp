#include "platform/code_page.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>

#include <cerrno>
#endif

namespace pt {
namespace {

#ifdef _WIN32

// UTF-16 as UTF-8.
void AppendUtf8(const wchar_t* text, int length, std::string& out) {
  if (length <= 0) return;
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(size));
  WideCharToMultiByte(CP_UTF8, 0, text, length, out.data() + at, size, nullptr, nullptr);
}

// One character of the page (one byte, or a lead byte and its trail byte) as UTF-16; false when
// the page does not define it.
bool ConvertUnit(UINT page, const char* bytes, int count, std::wstring& wide) {
  wchar_t buffer[4];
  const int n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, bytes, count, buffer, 4);
  if (n <= 0) return false;
  wide.assign(buffer, static_cast<size_t>(n));
  return true;
}

#else

// The name iconv knows a Windows code page by.
std::string IconvName(int32_t codePage) {
  switch (codePage) {
    case 10000:
      return "MACINTOSH";
    case 1361:
      return "JOHAB";
    default:
      return "CP" + std::to_string(codePage);
  }
}

class Converter {
 public:
  explicit Converter(int32_t codePage) : cd_(iconv_open("UTF-8", IconvName(codePage).c_str())) {}
  ~Converter() {
    if (Valid()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  std::string Convert(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[1024];
    while (inLeft > 0) {
      char* outPtr = buffer;
      size_t outLeft = sizeof buffer;
      const size_t done = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
      out.append(buffer, static_cast<size_t>(outPtr - buffer));
      if (done != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence the page does not define, or cut off at the end).
      out += '?';
      ++in;
      --inLeft;
      iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    char* outPtr = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd_, nullptr, nullptr, &outPtr, &outLeft);  // what a stateful page still holds
    out.append(buffer, static_cast<size_t>(outPtr - buffer));
    return out;
  }

 private:
  iconv_t cd_;
};

#endif

}  // namespace

#ifdef _WIN32

bool SystemCodePageToUtf8(std::string_view text, int32_t codePage, std::string& out) {
  const UINT page = static_cast<UINT>(codePage);
  CPINFO info{};
  if (codePage <= 0 || !IsValidCodePage(page) || !GetCPInfo(page, &info)) return false;
  std::string result;
  if (text.size() > 0x7FFFFFFF) return false;
  const int length = static_cast<int>(text.size());
  // The whole text at once when the page defines every byte of it.
  const int size = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
  if (size > 0 || length == 0) {
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), size);
    AppendUtf8(wide.data(), size, result);
    out = std::move(result);
    return true;
  }
  // Else character by character: one the page does not define becomes '?' and the conversion
  // goes on after its first byte.
  std::wstring wide;
  size_t at = 0;
  while (at < text.size()) {
    const bool lead = info.MaxCharSize > 1 && IsDBCSLeadByteEx(page, static_cast<BYTE>(text[at]));
    if (lead && at + 1 < text.size() && ConvertUnit(page, text.data() + at, 2, wide)) {
      AppendUtf8(wide.data(), static_cast<int>(wide.size()), result);
      at += 2;
    } else if (!lead && ConvertUnit(page, text.data() + at, 1, wide)) {
      AppendUtf8(wide.data(), static_cast<int>(wide.size()), result);
      ++at;
    } else {
      result += '?';
      ++at;
    }
  }
  out = std::move(result);
  return true;
}

#else

bool SystemCodePageToUtf8(std::string_view text, int32_t codePage, std::string& out) {
  Converter converter(codePage);
  if (!converter.Valid()) return false;
  out = converter.Convert(text);
  return true;
}

#endif

}  // namespace pt
