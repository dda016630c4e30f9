// Character sets of the language file and the conversion of their code pages to UTF-8.
#include "support/charset.h"

#include <gtest/gtest.h>

#include <string>

namespace pt {
namespace {

TEST(CharSet, CodePages) {
  struct Case {
    int32_t charSet;
    int32_t codePage;
  };
  const Case cases[] = {
      {0, 1252},   {1, 1251},   {204, 1251}, {161, 1253}, {238, 1250}, {162, 1254},
      {186, 1257}, {177, 1255}, {178, 1256}, {128, 932},  {222, 874},  {255, 866},
      {77, 10000}, {130, 1361}, {-1, 1251},  {999, 1251},  // unknown: as DEFAULT
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageOfCharSet(c.charSet), c.codePage) << c.charSet;
  }
}

TEST(CharSet, TextOfACodePageBecomesUtf8) {
  struct Case {
    int32_t codePage;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2, \xB8\xA8", "Привет, ёЁ"},
      {1252,
       "Schlie\xDF"
       "en \x80",
       "Schließen €"},
      {1253, "\xC1\xE8\xDE\xED\xE1", "Αθήνα"},
      {1250, "\x8A\x9D\x61\x73\x74\x6E\xFD", "Šťastný"},
      {1254, "\xDE\x69\xFE\x6C\x69", "Şişli"},
      {1257, "\xC0\xFE\x75\x6F\x6C\x61\x73", "Ąžuolas"},
      {1255, "\xF9\xEC\xE5\xED", "שלום"},
      {1256, "\xD3\xE1\xC7\xE3", "سلام"},
      {932, "\x93\xFA\x96\x7B", "日本"},
      {866, "\x8F\xE0\xA8\xA2\xA5\xE2", "Привет"},
      {10000, "Caf\x8E", "Café"},
      {1252, "", ""},
      {1253,
       "a\xAA"
       "b",
       "a?b"},                       // a byte the page does not define
      {932, "\x93\xFA\x93", "日?"},  // a sequence cut off at the end
      {4242, "\xC4\xE0", "Да"},      // no such page: read as Windows-1251
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePageToUtf8(c.bytes, c.codePage), c.utf8) << c.codePage;
  }
}

TEST(CharSet, LongTextsConvertWhole) {
  std::string bytes;
  std::string utf8;
  for (int i = 0; i < 3000; ++i) {
    bytes += "\xC1\xE8 ";
    utf8 += "Αθ ";
  }
  EXPECT_EQ(CodePageToUtf8(bytes, 1253), utf8);
}

}  // namespace
}  // namespace pt
