// TModuleForm: what every window of the module shares on top of Qt: the exit-handler table and
// the focus tracking that gives every field one exit-handler call per departure, the key preview,
// the dialog keys (Tab, Shift+Tab, Enter) and the Alt accelerators done by the form itself, and the
// lookup of components by name.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "ui/exit_handlers.h"

class QKeyEvent;

namespace pt {

class TModuleForm : public QWidget {
  Q_OBJECT

 public:
  explicit TModuleForm(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  ~TModuleForm() override;

  bool RegisterExitHandler(QWidget* control, ExitHandler handler);
  // Runs the control's handler (an exception it throws is swallowed); afterwards, if the control
  // is the one recorded as last focused, that record is cleared.
  virtual void CallExitHandler(QWidget* control, int reason, QWidget*& next);
  QWidget* LastFocused() const { return lastFocused_; }
  // The control of this form that has the focus, or had it last while the form is inactive or
  // hidden; nullptr when none.
  QWidget* ActiveControl() const;
  // Moves the focus to a control of this form; focus tracking runs as for any focus change.
  void SetActiveControl(QWidget* control);

  // Tab (backward with Shift) or Enter pressed in the form: the active control's exit handler runs
  // with reason 0, then the focus moves on (Enter: to the control the handler named, if any).
  // False when the platform's default applies (no active control, a disabled one, or a memo
  // that wants the key).
  bool DialogKey(bool enter, bool backward);
  // Alt+character: searches the accelerator, depth first; answers whether a control matched.
  bool AcceleratorKey(QChar character);
  // The next tab stop of this form after (or before) `from`, or nullptr.
  QWidget* NextTabStop(QWidget* from, bool backward) const;

  // The component of this form with that name (compared without regard to case), or nullptr.
  QObject* FindComponent(const QString& name) const;

  // A window message the host sent to the form's window (an X11 ClientMessage, see
  // ui/window_messages.h); false when the form does not handle that message.
  virtual bool WindowMessage(uint32_t message, uintptr_t wParam);

 protected:
  // Key preview: every key pressed while a control of this form has the focus comes here first;
  // true swallows it. The default swallows nothing.
  virtual bool KeyDown(QKeyEvent* event);
  virtual bool KeyUp(QKeyEvent* event);
  // The focus moved to `now`, a control of this form (after the exit handler of the control left).
  virtual void FocusMoved(QWidget* now);

  bool eventFilter(QObject* watched, QEvent* event) override;
  // True for this form and the widgets inside it (not for other windows, popups included).
  bool Owns(const QObject* object) const;

  tExitHandlerTable FExitHandlers;

 private:
  void OnFocusChanged(QWidget* old, QWidget* now);
  bool AcceleratorSearch(QWidget* parent, const QString& accel, QWidget*& target);

  QPointer<QWidget> lastFocused_;
};

}  // namespace pt
