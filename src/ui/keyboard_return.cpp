/*
 * Keeps the window that was active before a modal one in a QPointer, so a destroyed window is
 * never activated.
 */
#include "ui/keyboard_return.h"

#include <QApplication>

namespace pt {

void tKeyboardReturn::Remember(const QWidget* modal) {
  QWidget* active = QApplication::activeWindow();
  if (active != nullptr && active != modal) previous_ = active;
}

void tKeyboardReturn::HandBack() {
  if (previous_ != nullptr && previous_->isVisible()) previous_->activateWindow();
}

}  // namespace pt
