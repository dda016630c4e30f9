#include "blank/blank_lookup.h"

#include "blank/rmt_blank.h"
#include "registry/object_manager.h"
#include "wire/host_requests.h"

namespace pt {

std::shared_ptr<tRMTBlank> BlankByKey(const tObjectManager& registry, uint32_t key) {
  // Entries of the blank kind hold blanks: no type lookup.
  return std::static_pointer_cast<tRMTBlank>(registry.BlankObjectByKey(key));
}

std::shared_ptr<tRMTBlank> BlankByKey(uint32_t key) {
  return ObjectManager != nullptr ? BlankByKey(*ObjectManager, key) : nullptr;
}

std::shared_ptr<tRMTBlank> RequestBlankDuplicate(uint32_t blankHandle) {
  return BlankByKey(RequestBlankDuplicateKey(blankHandle));
}

}  // namespace pt
