/*
 * Reads 32-bit integers and money amounts from text, writes money as text and rounds doubles to
 * money. Both parsers gather the digits in an unsigned 64-bit value, compare it with the limit for
 * the sign, and write `out` only after the whole text has been accepted.
 */
#include "support/numbers.h"

#include <cmath>
#include <limits>

namespace pt {
namespace {

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool TryParseInt(std::string_view text, std::int32_t& out) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  bool hex = false;
  if (pos < text.size() && text[pos] == '$') {
    hex = true;
    pos += 1;
  } else if (pos + 1 < text.size() && text[pos] == '0' &&
             (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
    hex = true;
    pos += 2;
  }
  if (pos >= text.size()) return false;
  std::uint64_t value = 0;
  if (hex) {
    for (; pos < text.size(); ++pos) {
      const int digit = HexValue(text[pos]);
      if (digit < 0) return false;
      value = value * 16 + static_cast<std::uint64_t>(digit);
      // Checked after each digit, so the 64-bit value cannot overflow however long the text is;
      // leading zeros cost nothing.
      if (value > 0xFFFFFFFFu) return false;
    }
    // Negated modulo 2^32: "-$1" gives 0xFFFFFFFF, which is -1, and "-$FFFFFFFF" gives 1.
    const auto bits = static_cast<std::uint32_t>(negative ? 0u - value : value);
    out = static_cast<std::int32_t>(bits);
    return true;
  }
  // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" is
  // refused.
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  for (; pos < text.size(); ++pos) {
    if (!IsDigit(text[pos])) return false;
    value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
    if (value > limit) return false;
  }
  // Negated in 64 bits, because 2147483648 itself does not fit int32.
  out = negative ? static_cast<std::int32_t>(0 - static_cast<std::int64_t>(value))
                 : static_cast<std::int32_t>(value);
  return true;
}

std::int32_t ParseIntOr(std::string_view text, std::int32_t defaultValue) {
  std::int32_t value = defaultValue;
  return TryParseInt(text, value) ? value : defaultValue;
}

std::string MoneyToText(Money amount) {
  const bool negative = amount < 0;
  // The subtraction is unsigned because negating the lowest int64 as a signed value would
  // overflow.
  const std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(amount) : static_cast<std::uint64_t>(amount);
  std::string whole = std::to_string(magnitude / kMoneyUnit);
  const auto fraction = static_cast<unsigned>(magnitude % kMoneyUnit);
  // The fraction has four digits, so the fifth decimal is a constant zero: 125000 splits into 12
  // and 5000 and gives "12.50000".
  char decimals[6] = {static_cast<char>('0' + fraction / 1000),
                      static_cast<char>('0' + fraction / 100 % 10),
                      static_cast<char>('0' + fraction / 10 % 10),
                      static_cast<char>('0' + fraction % 10),
                      '0',
                      '\0'};
  std::string out;
  out.reserve(whole.size() + 8);
  if (negative) out.push_back('-');
  out.append(whole);
  out.push_back('.');
  out.append(decimals, 5);
  return out;
}

bool TryParseMoney(std::string_view text, Money& out) {
  std::size_t pos = 0;
  std::size_t end = text.size();
  while (pos < end && text[pos] == ' ') ++pos;
  while (end > pos && text[end - 1] == ' ') --end;
  bool negative = false;
  if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // Significant digits (leading zeros dropped) and the power of ten of the last one.
  std::string digits;
  long long scale = 0;
  bool anyDigit = false;
  bool point = false;
  for (; pos < end; ++pos) {
    const char c = text[pos];
    if (IsDigit(c)) {
      anyDigit = true;
      if (!(digits.empty() && c == '0')) digits.push_back(c);
      // Zeros dropped from `digits` still count here: "0.05" leaves digits "5" with scale -2.
      if (point) --scale;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool expNegative = false;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
      expNegative = text[pos] == '-';
      ++pos;
    }
    if (pos >= end || !IsDigit(text[pos])) return false;
    long long exponent = 0;
    for (; pos < end && IsDigit(text[pos]); ++pos) {
      // Stops growing at six digits so that it cannot overflow, while the loop still consumes the
      // remaining digits.
      if (exponent < 100000) exponent = exponent * 10 + (text[pos] - '0');
    }
    scale += expNegative ? -exponent : exponent;
  }
  if (pos != end) return false;
  // Only zeros were read, so the exponent does not matter; past this point digits[0] exists and is
  // not '0'.
  if (digits.empty()) {
    out = 0;
    return true;
  }
  // Units of 1/10000: digits x 10^(scale + 4).
  const long long shift = scale + 4;
  // "12.5" has digits "125" and scale -1, so shift is 3 and keep is 6: the loop reads 125, pads
  // three zeros and gets 125000.
  const long long keep = static_cast<long long>(digits.size()) + shift;  // integer digits kept
  // Twenty digits without a leading zero exceed int64 anyway, and nineteen always fit the unsigned
  // accumulator.
  if (keep > 19) return false;
  std::uint64_t magnitude = 0;
  bool roundUp = false;
  if (keep > 0) {
    for (long long i = 0; i < keep; ++i) {
      const int d = i < static_cast<long long>(digits.size()) ? digits[i] - '0' : 0;
      magnitude = magnitude * 10 + static_cast<std::uint64_t>(d);
    }
    // The first dropped digit alone decides: "0.00015" keeps 1, drops the 5 and becomes 2.
    if (keep < static_cast<long long>(digits.size())) roundUp = digits[keep] >= '5';
  } else {
    // With keep 0 the first digit is the tenths of a unit, so "0.00005" becomes 1; with a negative
    // keep the value is below a tenth and becomes 0.
    roundUp = keep == 0 && digits[0] >= '5';
  }
  if (roundUp) ++magnitude;
  const std::uint64_t limit =
      negative ? static_cast<std::uint64_t>(std::numeric_limits<Money>::max()) + 1
               : static_cast<std::uint64_t>(std::numeric_limits<Money>::max());
  if (magnitude > limit) return false;
  out = negative ? static_cast<Money>(0 - magnitude) : static_cast<Money>(magnitude);
  return true;
}

Money RoundMoney(double units) {
  // NaN fails both range comparisons below and would otherwise reach llround.
  if (std::isnan(units)) return 0;
  const double scaled = units * static_cast<double>(kMoneyUnit);
  // The bound is 2^63; llround has no defined result for values outside its range, so they are
  // caught first.
  if (scaled >= 9.2233720368547758e18) return std::numeric_limits<Money>::max();
  if (scaled <= -9.2233720368547758e18) return std::numeric_limits<Money>::min();
  return static_cast<Money>(std::llround(scaled));
}

}  // namespace pt
