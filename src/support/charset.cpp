/*
 * Looks up a code page by a linear search and converts text through one of two routes. Character
 * set 238 gives 1250 and goes to the system's converter; 204 gives 1251 and goes straight to the
 * built-in table.
 */
#include "support/charset.h"

#include <string>

#include "platform/code_page.h"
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

}  // namespace

int32_t CodePageOfCharSet(int32_t charSet) {
  for (const CharSetPage& p : kCharSetPages) {
    if (p.charSet == charSet) return p.codePage;
  }
  return kCp1251;
}

std::string CodePageToUtf8(std::string_view text, int32_t codePage) {
  if (codePage != kCp1251) {
    std::string out;
    // On failure this buffer is dropped and the original bytes are converted afresh.
    if (SystemCodePageToUtf8(text, codePage, out)) return out;
  }
  return Cp1251ToUtf8(text);
}

}  // namespace pt
