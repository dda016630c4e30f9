// The exit-handler table of a form: one handler per control, run when the focus leaves the
// control. Reason 0: the operator left it by Tab, Enter or an Alt accelerator; 1: the focus moved
// otherwise or the form is saving. With reason 0 from Enter the handler may name the control that
// gets the focus next (`next`); otherwise `next` is thrown away.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

namespace pt {

enum ExitReason : int { kExitByKeyboard = 0, kExitOther = 1 };

using ExitHandler = std::function<void(QWidget* control, int reason, QWidget*& next)>;

// Holds one exit handler.
struct tExitProcHolder {
  ExitHandler Handler;
};

class tExitHandlerTable {
 public:
  // Stores the handler for the control, replacing an earlier one; an empty handler is refused.
  bool RegisterExitHandler(QWidget* control, ExitHandler handler);
  // Runs the control's handler when it has one; an exception it throws is swallowed. Answers
  // whether a handler ran.
  bool CallExitHandler(QWidget* control, int reason, QWidget*& next);
  bool HasHandler(QWidget* control) const { return holders_.count(control) != 0; }
  // Frees every holder.
  void Clear() { holders_.clear(); }

 private:
  std::map<const QWidget*, std::unique_ptr<tExitProcHolder>> holders_;
};

}  // namespace pt
