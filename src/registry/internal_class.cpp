#include "registry/internal_class.h"

namespace pt {

// The registry shares ownership of what it holds, so an object is destroyed
// only after its entry has gone: no entry can outlive its object.
tInternalClass::~tInternalClass() = default;

}  // namespace pt
