// The keyboard back to the window a modal window of the module was opened over (the form that
// asked a question or opened the chooser), handed back before the modal window hides. On X11 the
// input focus of a window that goes away falls back to the root window, and the keys would reach
// whatever window the pointer rests over while the form stayed inactive.
#pragma once

#include <QPointer>
#include <QWidget>

namespace pt {

class tKeyboardReturn {
 public:
  // Notes the active window as `modal` shows (nothing when the modal window itself is active).
  void Remember(const QWidget* modal);
  // Activates the noted window when it is still visible; called before the modal window hides.
  void HandBack();

 private:
  QPointer<QWidget> previous_;
};

}  // namespace pt
