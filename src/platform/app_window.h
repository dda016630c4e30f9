// The application object's window handle: the module's windows belong to it.
// The host hands its own application window to PT_Initialize.
#pragma once

#include <cstdint>

namespace pt {

uintptr_t GetApplicationHandle();
void SetApplicationHandle(uintptr_t handle);

}  // namespace pt
