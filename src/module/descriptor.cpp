#include "module/descriptor.h"

#include "forms/custom_form.h"
#include "module/router.h"

namespace pt {

namespace {

tBlankView* DescriptorForm() {
  return ModuleDescriptor().Form.get();
}

tModuleDescriptor* NewDescriptor() {
  // The blanks find the module's form here, whoever puts it in place.
  SetModuleViewSource(&DescriptorForm);
  return new tModuleDescriptor();
}

}  // namespace

tModuleDescriptor& ModuleDescriptor() {
  // Deliberately never destroyed: it must outlive every static destructor.
  static auto* descriptor = NewDescriptor();
  return *descriptor;
}

void RegisterBlankType(const tBlankClass* blankClass, const tFormClass* formClass,
                       StartupHandler onStartup, MessageHandler onMessage,
                       StartupHandler onShutdown) {
  tModuleDescriptor& d = ModuleDescriptor();
  d.BlankClass = blankClass;
  d.FormClass = formClass;
  d.OnStartup = onStartup;
  d.OnMessage = onMessage != nullptr ? onMessage : &RouteMessage;
  d.OnShutdown = onShutdown;
  d.Form.reset();
}

}  // namespace pt
