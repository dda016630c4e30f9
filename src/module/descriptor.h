// The module descriptor: the one place where the blank-type code plugs its
// blank class, form class and handlers into the generic boundary code at load.
// The exported functions work only through it.
#pragma once

#include <cstdint>
#include <memory>

#include "pt_module.h"

namespace pt {

class tBlankClass;
class tFormClass;
class TfmCustomMTF;

using StartupHandler = bool (*)(int32_t* resultCode);
using MessageHandler = bool (*)(uint32_t handle, int32_t code, void* record, int32_t* resultCode);

struct tModuleDescriptor {
  const tBlankClass* BlankClass = nullptr;
  const tFormClass* FormClass = nullptr;
  StartupHandler OnStartup = nullptr;
  MessageHandler OnMessage = nullptr;
  std::unique_ptr<TfmCustomMTF> Form;
  StartupHandler OnShutdown = nullptr;
};

// The process-wide descriptor, filled at load and never freed.
tModuleDescriptor& ModuleDescriptor();

// Called by the blank-type code while the library loads. An empty message
// handler stores RouteMessage.
void RegisterBlankType(const tBlankClass* blankClass, const tFormClass* formClass,
                       StartupHandler onStartup, MessageHandler onMessage,
                       StartupHandler onShutdown);

}  // namespace pt
