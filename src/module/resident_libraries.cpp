// When the library loads, the libraries it needs are made resident: a host that unloads the module
// unloads the module's own code and state, while the run-time libraries and Qt, which were not
// made to be unloaded and loaded again, stay for the next load.
#include "platform/library.h"

namespace pt {
namespace {
const bool kDependenciesResident = (KeepDependenciesLoaded(), true);
}  // namespace
}  // namespace pt
