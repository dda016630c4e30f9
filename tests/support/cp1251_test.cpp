/*
 * Checks the conversion between UTF-8 and Windows-1251 and the text helpers that work on the
 * converted bytes: case mapping, comparison and trimming. Expected values are either raw byte
 * numbers or UTF-8 literals passed through W, so a wrong conversion would also disturb the later
 * tests. Properties that must hold for the whole code page are checked by running through all 256
 * bytes.
 */
#include "support/cp1251.h"

#include <cstring>
#include <string>

#include "gtest/gtest.h"

namespace pt {
namespace {

std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}
std::string Byte(int b) {
  // The cast keeps the bit pattern, so 0xC0 becomes the byte C0 even where char is signed.
  return std::string(1, static_cast<char>(b));
}

TEST(Cp1251, CharactersOfTheCodePage) {
  struct Case {
    const char* utf8;
    int byte;
  };
  const Case cases[] = {
      {"A", 0x41}, {"А", 0xC0}, {"я", 0xFF},        {"Ё", 0xA8}, {"ё", 0xB8},
      {"№", 0xB9}, {"€", 0x88}, {"Ђ", 0x80},        {"Ї", 0xAF}, {"ґ", 0xB4},
      {"«", 0xAB}, {"—", 0x97}, {"\xC2\xA0", 0xA0},  // no-break space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(W(c.utf8), Byte(c.byte));
    EXPECT_EQ(Cp1251ToUtf8(Byte(c.byte)), c.utf8);
  }
}

TEST(Cp1251, EveryByteSurvivesTheRoundTrip) {
  std::string all;
  // Byte 0 is part of the string too. The round trip holds only if no two bytes decode to the same
  // character and no byte except the question mark itself decodes to something that encodes as a
  // question mark.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(W(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, UnmappedAndMalformedInputBecomesQuestionMarks) {
  struct Case {
    const char* utf8;
    const char* cp1251;
  };
  // A well-formed character that has no byte costs one question mark, however long its sequence:
  // the four bytes F0 9F 98 80 give one. In malformed input each offending byte costs one, so the
  // three bytes of a surrogate give three, and reading resumes at the next byte, which keeps the z
  // after a stray lead byte.
  const Case cases[] = {
      {"日本", "??"},                 // no byte in the code page
      {"a\xF0\x9F\x98\x80z", "a?z"},  // outside the basic plane
      {"\xFF", "?"},                  // not a lead byte
      {"x\xD0", "x?"},                // sequence cut by the end
      {"\xC0\xAF", "??"},             // overlong form of '/'
      {"\xED\xA0\x80", "???"},        // surrogate
      {"\xD0z", "?z"},                // lead byte without its continuation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp1251);
    EXPECT_EQ(W(c.utf8), c.cp1251);
  }
}

TEST(Cp1251, LiteralIsConvertedAtCompileTime) {
  constexpr std::string_view kName = PT_W1251("Входящий");
  // The size counts converted bytes: eight letters take 8 here, though the UTF-8 literal has 16.
  // The assertion also forces the conversion to be a constant expression.
  static_assert(kName.size() == 8);
  static_assert(PT_W1251("Ёж, №5").size() == 6);
  EXPECT_EQ(std::string(kName), W("Входящий"));
  EXPECT_EQ(std::strlen(kName.data()), kName.size());  // zero-terminated storage
  // One storage per literal, for the life of the program.
  EXPECT_EQ(PT_W1251("Входящий").data(), kName.data());
  EXPECT_EQ(PT_W1251("").size(), 0u);
  EXPECT_EQ(PT_W1251("")[0], '\0');
}

TEST(Cp1251, UpperAndLowerCase) {
  struct Case {
    const char* lower;
    const char* upper;
  };
  const Case cases[] = {
      {"абвгдеёжзийклмнопрстуфхцчшщъыьэюя", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"},
      {"abcxyz", "ABCXYZ"},
      {"ђѓљњќћџўјґєїіѕ", "ЂЃЉЊЌЋЏЎЈҐЄЇІЅ"},
      {"12 - ,.:;№«»", "12 - ,.:;№«»"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lower);
    EXPECT_EQ(UpperCase(W(c.lower)), W(c.upper));
    EXPECT_EQ(LowerCase(W(c.upper)), W(c.lower));
  }
  EXPECT_EQ(UpperCase(W("Москва, ул. Тверская")), W("МОСКВА, УЛ. ТВЕРСКАЯ"));
  EXPECT_EQ(LowerCase(W("Москва, ул. Тверская")), W("москва, ул. тверская"));
}

TEST(Cp1251, CaseMappingIsConsistentForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const char up = UpperCase1251(c);
    const char low = LowerCase1251(c);
    EXPECT_EQ(UpperCase1251(up), up);
    EXPECT_EQ(LowerCase1251(low), low);
    // A byte and its small letter must share one capital, otherwise texts differing only in case
    // could fold to different results.
    EXPECT_EQ(UpperCase1251(low), up);
    // A byte that changes is a letter: its capital and small letter map back to each other.
    if (up != c) {
      EXPECT_EQ(LowerCase1251(up), c);
    }
  }
  // Micro sign has no capital in the code page; digits and signs stay.
  EXPECT_EQ(UpperCase1251('\xB5'), '\xB5');
  EXPECT_EQ(UpperCase1251('7'), '7');
}

TEST(Cp1251, CompareTextIgnoresCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  // Case is folded before the bytes are compared: as raw bytes B (0x42) would sort before a
  // (0x61), yet 1 is expected. A text that is a prefix of the other sorts first. The results are
  // compared for equality, so they must be exactly -1, 0 or 1.
  const Case cases[] = {
      {"abc", "ABC", 0}, {"ёлка", "ЁЛКА", 0}, {"Москва", "мОСКВА", 0}, {"", "", 0},
      {"a", "b", -1},    {"B", "a", 1},       {"ab", "abc", -1},       {"abc", "ab", 1},
      {"я", "А", 1},     {"z", "а", -1},      {"", "a", -1},           {"Ж", "е", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(CompareText(W(c.a), W(c.b)), c.sign);
    EXPECT_EQ(CompareText(W(c.b), W(c.a)), -c.sign);
    EXPECT_EQ(SameText(W(c.a), W(c.b)), c.sign == 0);
  }
}

TEST(Cp1251, TrimRemovesEveryByteAtOrBelowTheBlank) {
  struct Case {
    std::string text;
    std::string both;
    std::string left;
    std::string right;
  };
  // Texts with NUL bytes are built with explicit lengths, since a plain literal would be cut at
  // the first NUL. Text made up of removable bytes alone trims to empty from either side.
  const Case cases[] = {
      {"  a b  ", "a b", "a b  ", "  a b"},
      {"\t\r\nx\x01", "x", "x\x01", "\t\r\nx"},
      {std::string("\0 x \0", 5), "x", std::string("x \0", 3), std::string("\0 x", 3)},
      {"", "", "", ""},
      {" \x1F\x20 ", "", "", ""},
      {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},  // no-break space is above the blank
      {"word", "word", "word", "word"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.both);
    EXPECT_EQ(Trim(c.text), c.both);
    EXPECT_EQ(TrimView(c.text), c.both);
    EXPECT_EQ(TrimLeft(c.text), c.left);
    EXPECT_EQ(TrimRight(c.text), c.right);
  }
}

}  // namespace
}  // namespace pt
