// Date-times written in the display formats of the module's templates and the host's window
// ("DD.MM.YY в HH:NN", "dd.mm.yyyy hh:nn:ss"). Texts are Windows-1251.
#pragma once

#include <string>
#include <string_view>

namespace pt::host {

// Letter runs, in either case: YYYY (three or more) the year, YY or Y its last two digits; MM, DD,
// HH, NN, SS two digits of the month, day, hour, minute, second, and M, D, H, N, S as few digits
// as the number needs; an M run right after an H run is the minute ("hh:mm"). Text in double
// quotes is copied without its quotes; every other character, and longer M and D runs (names of
// months and weekdays, which the host does not write), are copied as they stand.
std::string FormatDateTime(std::string_view format, double dateTime);

}  // namespace pt::host
