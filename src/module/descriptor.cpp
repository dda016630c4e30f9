#include "module/descriptor.h"

#include "module/router.h"

namespace pt {

namespace {

tBlankView* DescriptorForm() {
  return ModuleDescriptor().Form.get();
}

// The descriptor lives as long as the library: it goes when the library is unloaded. A form
// still there then (a host that unloads without stopping the module) is left alone, since its
// application may be gone already.
struct DescriptorHolder {
  DescriptorHolder() {
    // The blanks find the module's form here, whoever puts it in place.
    SetModuleViewSource(&DescriptorForm);
  }
  ~DescriptorHolder() {
    SetModuleViewSource(nullptr);
    (void)descriptor.Form.release();
  }
  tModuleDescriptor descriptor;
};

}  // namespace

tModuleDescriptor& ModuleDescriptor() {
  static DescriptorHolder holder;
  return holder.descriptor;
}

void RegisterBlankType(const tBlankClass* blankClass, FormFactory createForm,
                       StartupHandler onStartup, MessageHandler onMessage,
                       StartupHandler onShutdown) {
  tModuleDescriptor& d = ModuleDescriptor();
  d.BlankClass = blankClass;
  d.CreateForm = createForm;
  d.OnStartup = onStartup;
  d.OnMessage = onMessage != nullptr ? onMessage : &RouteMessage;
  d.OnShutdown = onShutdown;
  d.Form.reset();
}

}  // namespace pt
