// The module's windows: the application the forms run in and the incoming order's form. A build
// without windows has neither; the module then has no form and answers the form messages as a
// module without one.
#pragma once

#include "module/descriptor.h"

namespace pt {

// False when no application could be had.
bool StartModuleWindows();
// Ends what StartModuleWindows started; may repeat.
void StopModuleWindows();
// What makes the incoming blank's form; none in a build without windows.
FormFactory IncomingFormFactory();

}  // namespace pt
