/*
 * Looks up the module's form through an installed function, asked afresh each time.
 */
#include "blank/blank_view.h"

namespace pt {
namespace {
ModuleViewSource gSource = nullptr;
}

tBlankView* ModuleView() {
  return gSource != nullptr ? gSource() : nullptr;
}

void SetModuleViewSource(ModuleViewSource source) {
  gSource = source;
}

}  // namespace pt
