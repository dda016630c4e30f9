// The windows of the module on Qt 6 Widgets.
#include "module/module_windows.h"

#include "forms/incoming_form.h"
#include "ui/application.h"

namespace pt {
namespace {

std::unique_ptr<tModuleFormView> CreateIncomingForm(const tBlankClass* blankClass) {
  return IncomingFormClass().Create(blankClass);
}

}  // namespace

bool StartModuleWindows() {
  return StartUi();
}

void StopModuleWindows() {
  StopUi();
}

FormFactory IncomingFormFactory() {
  return &CreateIncomingForm;
}

}  // namespace pt
