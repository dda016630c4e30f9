#include "ui/exit_handlers.h"

#include <utility>

namespace pt {

bool tExitHandlerTable::RegisterExitHandler(QWidget* control, ExitHandler handler) {
  if (control == nullptr || !handler) return false;
  holders_[control] = std::make_unique<tExitProcHolder>(tExitProcHolder{std::move(handler)});
  return true;
}

bool tExitHandlerTable::CallExitHandler(QWidget* control, int reason, QWidget*& next) {
  auto it = holders_.find(control);
  if (it == holders_.end()) return false;
  // A copy: the handler may register handlers (and so replace its own holder).
  ExitHandler handler = it->second->Handler;
  try {
    handler(control, reason, next);
  } catch (...) {
  }
  return true;
}

}  // namespace pt
