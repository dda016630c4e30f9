#include "support/charset.h"

#include <iconv.h>

#include <cerrno>
#include <string>

#include "support/cp1251.h"

namespace pt {
namespace {

constexpr int32_t kCp1251 = 1251;

struct CharSetPage {
  int32_t charSet;
  int32_t codePage;
};

constexpr CharSetPage kCharSetPages[] = {
    {0, 1252},   {1, kCp1251}, {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361},
    {134, 936},  {136, 950},   {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256},
    {186, 1257}, {204, 1251},  {222, 874},  {238, 1250}, {255, 866},
};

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

}  // namespace

int32_t CodePageOfCharSet(int32_t charSet) {
  for (const CharSetPage& p : kCharSetPages) {
    if (p.charSet == charSet) return p.codePage;
  }
  return kCp1251;
}

std::string CodePageToUtf8(std::string_view text, int32_t codePage) {
  if (codePage != kCp1251) {
    Converter converter(codePage);
    if (converter.Valid()) return converter.Convert(text);
  }
  return Cp1251ToUtf8(text);
}

}  // namespace pt
