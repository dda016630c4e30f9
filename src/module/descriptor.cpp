#include "module/descriptor.h"

#include "module/router.h"

namespace pt {

constinit tModuleDescriptor gModuleDescriptor;

namespace {

tBlankView* DescriptorForm() {
  return gModuleDescriptor.Form.get();
}

// The descriptor lives as long as the library: it goes when the library is unloaded. A form
// still there then (a host that unloads without stopping the module) is left alone, since its
// application may be gone already. Made after the descriptor, so it goes first.
struct DescriptorLink {
  DescriptorLink() {
    // The blanks find the module's form here, whoever puts it in place.
    SetModuleViewSource(&DescriptorForm);
  }
  ~DescriptorLink() {
    SetModuleViewSource(nullptr);
    (void)gModuleDescriptor.Form.release();
  }
};
const DescriptorLink gDescriptorLink;

}  // namespace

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
