// Money as the operator reads it: an amount in 1/10000 of the unit shown with two decimals
// ("12.50"; "-0.10"), rounded half away from zero to the kopeck.
#pragma once

#include <cstdint>
#include <string>

namespace pt::host {

std::string MoneyText(int64_t amount);

}  // namespace pt::host
