#include "exchange/money_text.h"

#include <cstdio>

namespace pt::host {

std::string MoneyText(int64_t amount) {
  const bool negative = amount < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(amount) : static_cast<uint64_t>(amount);
  const uint64_t kopecks = (magnitude + 50) / 100;
  char text[40];
  std::snprintf(text, sizeof text, "%s%llu.%02llu", negative && kopecks != 0 ? "-" : "",
                static_cast<unsigned long long>(kopecks / 100),
                static_cast<unsigned long long>(kopecks % 100));
  return text;
}

}  // namespace pt::host
