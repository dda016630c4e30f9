/*
 * Converts between Windows-1251 and UTF-8, and folds case, compares and trims Windows-1251 bytes.
 * Case folding rests on two 256-entry tables built at compile time, which the case, CompareText
 * and SameText functions share. Conversion uses the character table and decoder of the header, the
 * same ones that serve the compile-time literals.
 */
#include "support/cp1251.h"

#include <array>

namespace pt {
namespace {

struct CaseTables {
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
};

// Pairs of (small, capital) outside the contiguous ranges a-z and а-я.
constexpr unsigned char kCyrillicPairs[][2] = {
    {0xB8, 0xA8},  // ё Ё
    {0x90, 0x80},  // ђ Ђ
    {0x83, 0x81},  // ѓ Ѓ
    {0x9A, 0x8A},  // љ Љ
    {0x9C, 0x8C},  // њ Њ
    {0x9D, 0x8D},  // ќ Ќ
    {0x9E, 0x8E},  // ћ Ћ
    {0x9F, 0x8F},  // џ Џ
    {0xA2, 0xA1},  // ў Ў
    {0xBC, 0xA3},  // ј Ј
    {0xB4, 0xA5},  // ґ Ґ
    {0xBA, 0xAA},  // є Є
    {0xBF, 0xAF},  // ї Ї
    {0xB3, 0xB2},  // і І
    {0xBE, 0xBD},  // ѕ Ѕ
};

constexpr CaseTables MakeCaseTables() {
  CaseTables t;
  // Every byte starts as its own capital and small letter; the steps below overwrite only the
  // letters that have a partner.
  for (int i = 0; i < 256; ++i) {
    t.upper[i] = static_cast<unsigned char>(i);
    t.lower[i] = static_cast<unsigned char>(i);
  }
  for (int c = 'a'; c <= 'z'; ++c) {
    t.upper[c] = static_cast<unsigned char>(c - 0x20);
    t.lower[c - 0x20] = static_cast<unsigned char>(c);
  }
  // The Cyrillic range has the same distance as the Latin one: 0xE0 pairs with 0xC0, and 0xFF with
  // 0xDF.
  for (int c = 0xE0; c <= 0xFF; ++c) {
    t.upper[c] = static_cast<unsigned char>(c - 0x20);
    t.lower[c - 0x20] = static_cast<unsigned char>(c);
  }
  // These letters have no common distance (0xB8 to 0xA8 is 0x10, 0xB3 to 0xB2 is 1), so each pair
  // is listed.
  for (const auto& pair : kCyrillicPairs) {
    t.upper[pair[0]] = pair[1];
    t.lower[pair[1]] = pair[0];
  }
  return t;
}

constexpr CaseTables kCase = MakeCaseTables();

inline unsigned char Up(char c) {
  // Plain char may be signed; without the cast a Cyrillic byte could give a negative index.
  return kCase.upper[static_cast<unsigned char>(c)];
}

inline bool IsBlankOrControl(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// U+0410 becomes the two bytes D0 90, and U+20AC the three bytes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    // Every character of the code page lies in the basic plane.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::string Utf8ToCp1251(std::string_view utf8) {
  std::string out;
  // Enough for the whole result, since each step reads at least one byte and writes exactly one.
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    // DecodeUtf8 moves pos itself, by one byte on a malformed sequence, so a euro sign cut to E2
    // 82 gives two question marks.
    const int byte = detail::Cp1251ByteOf(detail::DecodeUtf8(utf8, pos));
    out.push_back(byte < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(byte)));
  }
  return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
  std::string out;
  // An estimate: Cyrillic letters take two bytes, but some characters, such as the euro sign, take
  // three.
  out.reserve(cp1251.size() * 2);
  for (char ch : cp1251) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      AppendUtf8(out, detail::kCp1251High[b - 0x80]);
    }
  }
  return out;
}

char UpperCase1251(char c) {
  return static_cast<char>(Up(c));
}

char LowerCase1251(char c) {
  return static_cast<char>(kCase.lower[static_cast<unsigned char>(c)]);
}

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperCase1251(c);
  return out;
}

std::string LowerCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerCase1251(c);
  return out;
}

// The order is that of the bytes, not of the alphabet: Ё (0xA8) comes before А (0xC0).
int CompareText(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = Up(a[i]);
    const unsigned char y = Up(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool SameText(std::string_view a, std::string_view b) {
  // Folding maps byte to byte and never changes a length, so texts of different length cannot be
  // equal.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && Up(a[i]) != Up(b[i])) return false;
  }
  return true;
}

// For a text of blanks only, begin reaches end and the second loop does not run, which gives an
// empty view. The view is valid only as long as the caller's text.
std::string_view TrimView(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlankOrControl(text[begin])) ++begin;
  while (end > begin && IsBlankOrControl(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Trim(std::string_view text) {
  return std::string(TrimView(text));
}

std::string TrimLeft(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && IsBlankOrControl(text[begin])) ++begin;
  return std::string(text.substr(begin));
}

std::string TrimRight(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlankOrControl(text[end - 1])) --end;
  return std::string(text.substr(0, end));
}

}  // namespace pt
