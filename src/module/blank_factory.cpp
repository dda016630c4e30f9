/*
 * Builds a blank in a fixed order: create, load, register, then AfterCreate. Registration waits
 * for a successful load, so a blank that fails to load is never registered.
 */
#include "module/blank_factory.h"

#include "blank/blank_class.h"
#include "blank/rmt_blank.h"
#include "module/descriptor.h"
#include "registry/object_manager.h"
#include "wire/record.h"

namespace pt {

std::shared_ptr<tRMTBlank> CreateBlank(tObjectManager& registry, uint32_t hostHandle,
                                       uint32_t sessionHandle, int32_t keyLow, int32_t keyHigh,
                                       const char* data, int32_t dataLength) {
  const tBlankClass* blankClass = ModuleDescriptor().BlankClass;
  if (blankClass == nullptr) return nullptr;
  std::shared_ptr<tRMTBlank> blank =
      blankClass->Create(hostHandle, sessionHandle, MakeDbKeyFromHalves(keyLow, keyHigh));
  if (blank == nullptr) return nullptr;
  if (keyLow == -1 && keyHigh == -1) return nullptr;
  // Null data is loaded with length 0, whatever dataLength says.
  if (!blank->LoadFromBuffer(data, data != nullptr ? dataLength : 0, nullptr)) return nullptr;
  registry.AddBlank(blank);
  blank->AfterCreate(data != nullptr && dataLength > 0);
  // Cleared last, after loading and AfterCreate have run.
  blank->FDbKey = kNoDbKey;
  return blank;
}

}  // namespace pt
