/*
 * Holds one application window handle for the module, 0 until one is set.
 */
#include "platform/app_window.h"

namespace pt {
namespace {
uintptr_t gApplicationHandle = 0;
}

uintptr_t GetApplicationHandle() {
  return gApplicationHandle;
}
void SetApplicationHandle(uintptr_t handle) {
  gApplicationHandle = handle;
}

}  // namespace pt
