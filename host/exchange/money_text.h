// Money as the operator reads it: an amount in 1/10000 of the unit shown with two decimals
// ("12.50"; "-0.10"), rounded half away from zero to the kopeck, and read back from a decimal
// number a template or the operator wrote ("12.5", " -3.", "1.5E2").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pt::host {

inline constexpr int64_t kMoneyUnit = 10000;

std::string MoneyText(int64_t amount);

// Blanks around, an optional sign, a decimal number with "." as the point and an optional
// exponent; rounded to 1/10000 of the unit, halves away from zero. False (out untouched) for any
// other text and for amounts beyond the int64 range.
bool TryParseMoney(std::string_view text, int64_t& out);

}  // namespace pt::host
