/*
 * Converts between int64 amounts and decimal text. The way out uses integer arithmetic only, while
 * the way in goes through a double, so very large amounts are read back only to a double's
 * precision.
 */
#include "exchange/money_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace pt::host {

std::string MoneyText(int64_t amount) {
  const bool negative = amount < 0;
  // Negating after the cast to unsigned also holds for the lowest int64, whose magnitude no int64
  // can hold.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  const uint64_t kopecks = (magnitude + 50) / 100;
  char text[40];
  // The sign follows the rounded value: -50 gives "-0.01", but -49 rounds to "0.00" without a
  // minus.
  std::snprintf(text, sizeof text, "%s%llu.%02llu", negative && kopecks != 0 ? "-" : "",
                static_cast<unsigned long long>(kopecks / 100),
                static_cast<unsigned long long>(kopecks % 100));
  return text;
}

bool TryParseMoney(std::string_view text, int64_t& out) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  text = text.substr(first, text.find_last_not_of(' ') - first + 1);
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  // Digits, a point and an exponent only: from_chars would also take "inf", "nan" and a sign.
  if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string_view::npos ||
      !(text.front() == '.' || (text.front() >= '0' && text.front() <= '9'))) {
    return false;
  }
  double units = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), units);
  if (error != std::errc() || end != text.data() + text.size()) return false;
  const double amount = std::round(units * static_cast<double>(kMoneyUnit));
  // Keeps the cast below in range; infinity fails it too.
  if (!(amount < 9.2e18)) return false;
  out = static_cast<int64_t>(negative ? -amount : amount);
  return true;
}

}  // namespace pt::host
