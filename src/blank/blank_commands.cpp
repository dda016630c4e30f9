/*
 * Looks up the blank a command is addressed to and reports through the result code how far that
 * got: RC_NO_OBJECT until a blank is found, RC_NOT_HANDLED after. Handle 0 names no blank, but its
 * release-form command still hides the module's form.
 */
#include <memory>

#include "blank/rmt_blank.h"
#include "forms/custom_form.h"
#include "module/descriptor.h"
#include "module/record.h"
#include "module/router.h"
#include "registry/object_manager.h"

namespace pt {

bool HandleBlankCommand(uint32_t handle, int32_t code, void* record, int32_t* resultCode) {
  SetResultCode(resultCode, RC_NO_OBJECT);
  if (handle == 0) {
    if (code == PT_MSG_BLANK_RELEASE_FORM && ModuleDescriptor().Form != nullptr) {
      ModuleDescriptor().Form->Hide();
    }
    return false;
  }
  if (ObjectManager == nullptr) return false;
  // Holding the blank keeps it alive even if the host frees it meanwhile.
  auto blank = std::dynamic_pointer_cast<tRMTBlank>(ObjectManager->ObjectByKey(handle));
  if (blank == nullptr) return false;
  SetResultCode(resultCode, RC_NOT_HANDLED);
  return false;
}

}  // namespace pt
