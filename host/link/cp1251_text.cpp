#include "link/cp1251_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace pt::host {
namespace {

// Capital and small letter of the code page where they are not 0x20 apart (а-я is 0xE0-0xFF
// and А-Я 0xC0-0xDF, like a-z and A-Z).
constexpr std::pair<unsigned char, unsigned char> kOtherPairs[] = {
    {0xA8, 0xB8},  // Ё ё
    {0x80, 0x90},  // Ђ ђ
    {0x81, 0x83},  // Ѓ ѓ
    {0x8A, 0x9A},  // Љ љ
    {0x8C, 0x9C},  // Њ њ
    {0x8D, 0x9D},  // Ќ ќ
    {0x8E, 0x9E},  // Ћ ћ
    {0x8F, 0x9F},  // Џ џ
    {0xA1, 0xA2},  // Ў ў
    {0xA3, 0xBC},  // Ј ј
    {0xA5, 0xB4},  // Ґ ґ
    {0xAA, 0xBA},  // Є є
    {0xAF, 0xBF},  // Ї ї
    {0xB2, 0xB3},  // І і
    {0xBD, 0xBE},  // Ѕ ѕ
};

struct CaseTable {
  std::array<char, 256> upper;
  std::array<char, 256> lower;
};

constexpr CaseTable MakeCaseTable() {
  CaseTable t{};
  for (int c = 0; c < 256; ++c) t.upper[c] = t.lower[c] = static_cast<char>(c);
  auto pair = [&t](int capital, int small) {
    t.upper[small] = static_cast<char>(capital);
    t.lower[capital] = static_cast<char>(small);
  };
  for (int c = 'A'; c <= 'Z'; ++c) pair(c, c + 0x20);
  for (int c = 0xC0; c <= 0xDF; ++c) pair(c, c + 0x20);
  for (const auto& [capital, small] : kOtherPairs) pair(capital, small);
  return t;
}

constexpr CaseTable kCase = MakeCaseTable();

std::string Mapped(std::string_view text, const std::array<char, 256>& table) {
  std::string out(text);
  for (char& c : out) c = table[static_cast<unsigned char>(c)];
  return out;
}

bool IsBlank(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

}  // namespace

std::string UpperCase(std::string_view cp1251) {
  return Mapped(cp1251, kCase.upper);
}

std::string LowerCase(std::string_view cp1251) {
  return Mapped(cp1251, kCase.lower);
}

std::string Trim(std::string_view text) {
  const auto first = std::find_if_not(text.begin(), text.end(), IsBlank);
  return TrimRight(text.substr(static_cast<std::size_t>(first - text.begin())));
}

std::string TrimRight(std::string_view text) {
  const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlank);
  return std::string(text.substr(0, static_cast<std::size_t>(text.rend() - last)));
}

}  // namespace pt::host
