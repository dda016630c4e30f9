// The ordered duration as the operator sees it: minutes, "м.", seconds and "с." (Windows-1251),
// the numbers right-aligned in four and two places, blanks allowed around them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pt {

// The seconds of a duration text: minutes × 60 + seconds (seconds are not limited to 59). An
// empty or all-blank number counts as 0. -1 when "м." or the "с." after it is missing, or when
// either number is not an integer (or reads as -1).
int32_t ParseDuration(std::string_view text);

// The duration field's text for a number of seconds: "%4dм.%2dс." of the minutes and seconds
// (125 gives "   2м. 5с."); below 0 the empty duration, four blanks, "м.", two blanks, "с.".
std::string DurationText(int32_t seconds);

}  // namespace pt
