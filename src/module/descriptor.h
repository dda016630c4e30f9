// The module descriptor: the one place where the blank-type code plugs its
// blank class, form class and handlers into the generic boundary code at load.
// The exported functions work only through it.
#pragma once

#include <cstdint>
#include <memory>

#include "blank/blank_view.h"
#include "pt_module.h"

namespace pt {

class tBlankClass;
class tModuleFormView;

// Makes the module's form for the module's blank class.
using FormFactory = std::unique_ptr<tModuleFormView> (*)(const tBlankClass* blankClass);
using StartupHandler = bool (*)(int32_t* resultCode);
using MessageHandler = bool (*)(uint32_t handle, int32_t code, void* record, int32_t* resultCode);

struct tModuleDescriptor {
  const tBlankClass* BlankClass = nullptr;
  // None: the module has no form.
  FormFactory CreateForm = nullptr;
  StartupHandler OnStartup = nullptr;
  MessageHandler OnMessage = nullptr;
  std::unique_ptr<tModuleFormView> Form;
  StartupHandler OnShutdown = nullptr;
};

// The process-wide descriptor, filled at load. Initialised before any code of the library runs,
// so it is a plain object: every message reads its handler without a first-use check.
extern tModuleDescriptor gModuleDescriptor;
inline tModuleDescriptor& ModuleDescriptor() {
  return gModuleDescriptor;
}

// Called by the blank-type code while the library loads. An empty message
// handler stores RouteMessage.
void RegisterBlankType(const tBlankClass* blankClass, FormFactory createForm,
                       StartupHandler onStartup, MessageHandler onMessage,
                       StartupHandler onShutdown);

}  // namespace pt
