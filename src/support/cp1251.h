// Windows-1251 texts: conversion from and to UTF-8 at the edges, the compile-time PT_W1251 literal,
// and the code page's letter case (Latin and Cyrillic, Ё/ё included), case-insensitive comparison
// and trimming of every byte at or below the blank.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace pt {

// UTF-8 to Windows-1251. A character the code page has no byte for, and every byte of a malformed
// UTF-8 sequence, becomes '?'.
std::string Utf8ToCp1251(std::string_view utf8);

// Windows-1251 to UTF-8. Every byte has a character; the unassigned byte 0x98 is kept as U+0098 so
// that the round trip is lossless.
std::string Cp1251ToUtf8(std::string_view cp1251);

// Letter case of the code page: a-z, а-я, ё and the other Cyrillic letters of the page (ђ ѓ љ њ ќ ћ
// џ ў ј ґ є ї і ѕ) have capitals; every other byte is its own capital and small letter.
char UpperCase1251(char c);
char LowerCase1251(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

// Compares after upper-casing both texts byte by byte (unsigned); a text that is a prefix of the
// other is the smaller one. Answers -1, 0 or 1.
int CompareText(std::string_view a, std::string_view b);
bool SameText(std::string_view a, std::string_view b);

// Remove every byte at or below the blank (0x00..0x20) from both ends, the start or the end.
std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
// The same without copying: a view into the text.
std::string_view TrimView(std::string_view text);

namespace detail {

// Characters 0x80..0xFF of the code page.
inline constexpr char32_t kCp1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8
};

// The byte of a character, or -1 when the code page has none.
constexpr int Cp1251ByteOf(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<int>(c - 0x0410 + 0xC0);
  for (int i = 0; i < 0x40; ++i) {
    if (kCp1251High[i] == c) return 0x80 + i;
  }
  return -1;
}

// Decodes one UTF-8 sequence at text[pos]; answers the character and advances pos, or answers
// char32_t(-1) and advances pos by one byte on a malformed sequence.
constexpr char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int extra = 0;
  char32_t c = 0;
  char32_t min = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, c = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, c = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, c = lead & 0x07, min = 0x10000;
  } else {
    ++pos;
    return static_cast<char32_t>(-1);
  }
  if (pos + extra >= text.size()) {
    ++pos;
    return static_cast<char32_t>(-1);
  }
  for (int i = 1; i <= extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return static_cast<char32_t>(-1);
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return static_cast<char32_t>(-1);
  }
  pos += extra + 1;
  return c;
}

// A UTF-8 string literal as a template argument.
template <std::size_t N>
struct Utf8Literal {
  char text[N];
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  constexpr std::string_view View() const { return {text, N - 1}; }
};

// Not constexpr on purpose: reaching it while converting a literal stops the compilation.
void LiteralHasNoWindows1251Form();

template <Utf8Literal S>
consteval std::size_t Cp1251LiteralSize() {
  const std::string_view text = S.View();
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); ++count) {
    if (Cp1251ByteOf(DecodeUtf8(text, pos)) < 0) LiteralHasNoWindows1251Form();
  }
  return count;
}

template <Utf8Literal S>
consteval std::array<char, Cp1251LiteralSize<S>() + 1> Cp1251Literal() {
  std::array<char, Cp1251LiteralSize<S>() + 1> bytes{};
  const std::string_view text = S.View();
  std::size_t out = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    bytes[out++] =
        static_cast<char>(static_cast<unsigned char>(Cp1251ByteOf(DecodeUtf8(text, pos))));
  }
  bytes[out] = '\0';
  return bytes;
}

// One zero-terminated Windows-1251 copy per literal, with static storage.
template <Utf8Literal S>
inline constexpr auto kCp1251Literal = Cp1251Literal<S>();

}  // namespace detail
}  // namespace pt

// PT_W1251("текст"): a std::string_view over the Windows-1251 bytes of a UTF-8 literal, converted
// at compile time. The bytes live as long as the program and are followed by a zero, so .data() is
// a C string. A character without a Windows-1251 byte, or malformed UTF-8, does not compile.
#define PT_W1251(literal)                                         \
  (std::string_view(::pt::detail::kCp1251Literal<literal>.data(), \
                    ::pt::detail::kCp1251Literal<literal>.size() - 1))
