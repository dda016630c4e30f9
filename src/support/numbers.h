// Numbers in texts: 32-bit integers (decimal, or hexadecimal with "$" or "0x") and money, a signed
// 64-bit count of 1/10000 of the currency unit, written with exactly five decimals and read from
// a decimal number with "." as the point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pt {

// An optional "+" or "-", then decimal digits, or "$" / "0x" / "0X" and hexadecimal digits. No
// blanks anywhere (callers trim where their texts allow blanks). A decimal value must fit int32;
// a hexadecimal one may use all 32 bits and is read as two's complement ("$FFFFFFFF" is -1), its
// sign applied after. Anything else, an empty text included, is refused and out left untouched.
bool TryParseInt(std::string_view text, std::int32_t& out);
std::int32_t ParseIntOr(std::string_view text, std::int32_t defaultValue);

using Money = std::int64_t;  // 1/10000 of the currency unit
constexpr Money kMoneyUnit = 10000;

// Exactly five decimals, "." as the point, a "-" for negatives, no blanks: 125000 gives
// "12.50000", -1000 gives "-0.10000", 0 gives "0.00000".
std::string MoneyToText(Money amount);

// Blanks (' ') allowed before and after; then an optional sign, digits with at most one "." (at
// least one digit in all), and an optional exponent "E" or "e" with an optional sign and digits:
// "12.5", "-.5", "3.", "1.5E2". The value is taken exactly from its digits and rounded to a whole
// 1/10000 unit, halves away from zero. Anything else, and amounts beyond the int64 range, are
// refused and out left untouched.
bool TryParseMoney(std::string_view text, Money& out);

// An amount in currency units rounded to a whole 1/10000 unit, halves away from zero (values
// beyond the range saturate, NaN gives 0).
Money RoundMoney(double units);

}  // namespace pt
