// The module built without windows (no Qt for the target): no application and no form.
#include "module/module_windows.h"

namespace pt {

bool StartModuleWindows() {
  return false;
}

void StopModuleWindows() {}

FormFactory IncomingFormFactory() {
  return nullptr;
}

}  // namespace pt
