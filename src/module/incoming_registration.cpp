// Plugs the incoming blank into the module while the library loads: its blank
// class, its form class and its start and stop handlers.
#include "module/incoming_registration.h"

#include "incoming/incoming_mtf.h"
#include "module/descriptor.h"
#include "module/module_windows.h"
#include "wire/record.h"

namespace pt {
namespace {

bool IncomingStartup(int32_t* resultCode) {
  SetResultCode(resultCode, RC_OK);
  return true;
}

bool IncomingShutdown(int32_t* resultCode) {
  SetResultCode(resultCode, RC_OK);
  return true;
}

}  // namespace

void RegisterIncomingBlankType() {
  RegisterBlankType(&IncomingMTFClass(), IncomingFormFactory(), &IncomingStartup, nullptr,
                    &IncomingShutdown);
}

namespace {
// Runs when the library loads, before the host can call PT_Initialize.
const bool kRegistered = (RegisterIncomingBlankType(), true);
}  // namespace

}  // namespace pt
