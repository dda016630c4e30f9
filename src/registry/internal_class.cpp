#include "registry/internal_class.h"

namespace pt {

// The registry shares ownership of what it holds, so an object is destroyed
// only after its entry has gone: no entry can outlive its object.
tInternalClass::~tInternalClass() = default;

void ReleaseHold(ObjectRef& obj) noexcept {
  if (obj == nullptr) return;
  if (obj->CommandDepth > 0) {
    tInternalClass& busy = *obj;
    busy.KeptForCommand = std::move(obj);
    return;
  }
  try {
    obj.reset();
  } catch (...) {
    obj = nullptr;
  }
}

}  // namespace pt
