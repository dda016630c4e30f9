// The three exported functions. Each checks its arguments, runs the module
// inside one guard and reports through a result code: nothing escapes.
#include <string>

#include "blank/blank_class.h"
#include "module/descriptor.h"
#include "module/module_windows.h"
#include "platform/app_window.h"
#include "registry/host_objects.h"
#include "registry/object_manager.h"
#include "support/cp1251.h"
#include "support/format.h"
#include "support/language_file.h"
#include "support/log.h"
#include "wire/host_gate.h"
#include "wire/record.h"

namespace pt {
namespace {

uintptr_t gSavedAppHandle = 0;
bool gRunning = false;

void StartRegistry() {
  if (ObjectManager == nullptr) ObjectManager = new tObjectManager();
}

// Frees the registry and with it every object still registered.
void StopRegistry() {
  tObjectManager* registry = ObjectManager;
  if (registry == nullptr) return;
  if (registry->Count() > 0) {
    LogMessage(
        Format(PT_W1251("Зависших объектов: %d"), {static_cast<int32_t>(registry->Count())}));
  }
  // Objects freed below still see the registry (their destructors may ask
  // the host, which may send messages); it goes only when it is empty.
  registry->Clear();
  ObjectManager = nullptr;
  delete registry;
}

// Undoes a start that failed after the application window was taken over: the module is left
// stopped, so the host may correct its arguments and start it again.
void AbandonStart() {
  try {
    SetApplicationHandle(gSavedAppHandle);
    gRunning = false;
    HostLink() = tHostLink{};
    ModuleDescriptor().Form.reset();
    StopRegistry();
    StopModuleWindows();
  } catch (...) {
  }
  CloseModuleLog();
}

}  // namespace
}  // namespace pt

using namespace pt;

extern "C" PT_EXPORT int32_t PT_CALL PT_Initialize(uintptr_t appHandle, int32_t* typeId,
                                                   const char** typeName,
                                                   PT_HostCallback hostCallback,
                                                   int32_t* resultCode) {
  if (gRunning) {
    // A second start without a stop in between is refused; the running module
    // is left as it is.
    SetResultCode(resultCode, RC_FAILED);
    return 0;
  }
  try {
    OpenModuleLog();
    StartRegistry();
  } catch (...) {
    SetResultCode(resultCode, RC_EXCEPTION);
    return 0;
  }
  SetResultCode(resultCode, RC_FAILED);
  tModuleDescriptor& d = ModuleDescriptor();
  if (d.BlankClass == nullptr) return 0;
  try {
    gSavedAppHandle = GetApplicationHandle();
    SetApplicationHandle(appHandle);
    gRunning = true;
    if (typeId == nullptr || typeName == nullptr) {
      throw std::invalid_argument("typeId and typeName are required");
    }
    *typeId = d.BlankClass->GetTypeId();
    *typeName = d.BlankClass->GetTypeName();
    tHostLink& link = HostLink();
    link.Callback = hostCallback;
    link.TypeId = d.BlankClass->GetTypeId();
    LinkRegistryToHost();
    // Nothing of an earlier start's language stays.
    StartUiTexts();
    if (d.CreateForm == nullptr) {
      LogMessage(PT_W1251("Модуль собран без окон: формы нет"));
    } else if (d.Form == nullptr) {
      if (!StartModuleWindows()) {
        throw std::runtime_error("no application for the module's windows");
      }
      d.Form = d.CreateForm(d.BlankClass);
      d.Form->Hide();
    }
    if (d.OnStartup == nullptr) {
      SetResultCode(resultCode, RC_OK);
      return 1;
    }
    if (d.OnStartup(resultCode)) return 1;
  } catch (const std::exception& e) {
    SetResultCode(resultCode, RC_EXCEPTION);
    LogMessage(std::string("PT_Initialize -> FAIL Message:") + e.what());
  } catch (...) {
    SetResultCode(resultCode, RC_EXCEPTION);
    LogMessage("PT_Initialize -> FAIL Message:");
  }
  AbandonStart();
  return 0;
}

extern "C" PT_EXPORT int32_t PT_CALL PT_Finalize(int32_t* resultCode) {
  int32_t result = 1;
  tModuleDescriptor& d = ModuleDescriptor();
  try {
    if (gRunning) SetApplicationHandle(gSavedAppHandle);
    gRunning = false;
    HostLink().Callback = nullptr;
    if (d.OnShutdown != nullptr) {
      result = d.OnShutdown(resultCode) ? 1 : 0;
    } else {
      SetResultCode(resultCode, RC_OK);
    }
  } catch (...) {
    SetResultCode(resultCode, RC_EXCEPTION);
    result = 0;
  }
  try {
    d.Form.reset();
  } catch (...) {
  }
  try {
    HostLink().Callback = nullptr;
    StopRegistry();
    StopModuleWindows();
  } catch (...) {
  }
  CloseModuleLog();
  return result;
}

extern "C" PT_EXPORT int32_t PT_CALL PT_ProcessMessage(uint32_t handle, int32_t messageCode,
                                                       void* messageRecord, int32_t* resultCode) {
  try {
    MessageHandler handler = ModuleDescriptor().OnMessage;
    if (handler == nullptr) {
      SetResultCode(resultCode, RC_NOT_HANDLED);
      return 0;
    }
    return handler(handle, messageCode, messageRecord, resultCode) ? 1 : 0;
  } catch (...) {
    SetResultCode(resultCode, RC_EXCEPTION);
    return 0;
  }
}
