// Blanks by registry key: the registry keeps them as plain objects, the blank layer gives them
// back as blanks. None for key 0, an unknown key, a key of another kind or no registry.
#pragma once

#include <cstdint>
#include <memory>

#include "blank/rmt_blank.h"
#include "registry/object_manager.h"

namespace pt {

std::shared_ptr<tRMTBlank> BlankByKey(const tObjectManager& registry, uint32_t key);
// The same without a share of it: valid while the registry holds it, or under a CommandHold.
// Inline: every blank command starts here.
inline tRMTBlank* BlankPtrByKey(const tObjectManager& registry, uint32_t key) {
  return static_cast<tRMTBlank*>(registry.BlankPtrByKey(key));
}
// The same in the module's registry (none while the module is stopped).
std::shared_ptr<tRMTBlank> BlankByKey(uint32_t key);

// REQ_BLANK_DUPLICATE: the copy the host made, looked up by its registry key; none when
// unanswered or unknown.
std::shared_ptr<tRMTBlank> RequestBlankDuplicate(uint32_t blankHandle);

}  // namespace pt
