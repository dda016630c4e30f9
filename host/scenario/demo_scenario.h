// The order that `pt-host demo` works through, as scenario data: an incoming order from Moscow
// to a subscriber of the city, from its creation to its printing and freeing.
#pragma once

#include <string_view>

namespace pt::host {

extern const std::string_view kDemoScenario;

}  // namespace pt::host
