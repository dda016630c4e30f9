// PT_FindResource: the module's templates for a host that cannot read resources from the library
// file itself. Nothing here allocates or throws.
#include "module/panel_resources.h"
#include "pt_module.h"

extern "C" PT_EXPORT const void* PT_CALL PT_FindResource(const char* type, const char* name,
                                                         uint16_t language, uint32_t* size) {
  const pt::PanelResource* found = nullptr;
  if (type != nullptr && name != nullptr) {
    found = pt::FindPanelResource(type, name, language);
  }
  if (size != nullptr) *size = found != nullptr ? found->size : 0;
  return found != nullptr ? found->bytes : nullptr;
}
