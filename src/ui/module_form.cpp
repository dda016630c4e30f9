/*
 * Takes over the keyboard for a form by watching the application's events and focus changes and
 * acting on those that concern its own widgets. A key press passes KeyDown first, then the Alt
 * accelerators, then Tab and Enter; what is left goes on to the widget. The record lastFocused_
 * joins the two ways of leaving a control: OnFocusChanged runs the exit handler of the recorded
 * control, while DialogKey and AcceleratorKey run it themselves before they move the focus, with
 * the record cleared so that one departure is not reported twice.
 */
#include "ui/module_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

namespace pt {
namespace {

// A memo that wants the key: multi-line editors take Enter, and Tab unless they pass it on.
bool WantsKey(QWidget* control, bool enter) {
  if (auto* text = qobject_cast<QTextEdit*>(control)) {
    return !text->isReadOnly() && (enter || !text->tabChangesFocus());
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(control)) {
    return !plain->isReadOnly() && (enter || !plain->tabChangesFocus());
  }
  return false;
}

bool Usable(const QWidget* w) {
  // isVisible is false when a parent is hidden, so nothing in a hidden form counts as usable.
  return w != nullptr && w->isVisible() && w->isEnabled();
}

// The text keeps its & mark, which the accelerator search looks for; other kinds of widget give an
// empty text and so never match.
QString CaptionOf(QWidget* w) {
  if (auto* label = qobject_cast<QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
  if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
  return {};
}

}  // namespace

TModuleForm::TModuleForm(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {
  connect(qApp, &QApplication::focusChanged, this, &TModuleForm::OnFocusChanged);
  // The filter sits on the application, so it sees the events of other windows too; Owns sorts
  // them out.
  qApp->installEventFilter(this);
}

TModuleForm::~TModuleForm() {
  // The children go after this: their focus changes must not reach a form that is half gone.
  disconnect(qApp, nullptr, this, nullptr);
  qApp->removeEventFilter(this);
  try {
    // An exception must not leave a destructor, as that would end the program.
    FExitHandlers.Clear();
  } catch (...) {
  }
}

bool TModuleForm::RegisterExitHandler(QWidget* control, ExitHandler handler) {
  return FExitHandlers.RegisterExitHandler(control, std::move(handler));
}

void TModuleForm::CallExitHandler(QWidget* control, int reason, QWidget*& next) {
  FExitHandlers.CallExitHandler(control, reason, next);
  if (control != nullptr && lastFocused_ == control) lastFocused_ = nullptr;
}

QWidget* TModuleForm::ActiveControl() const {
  // The form keeps its focused control while it is inactive or hidden.
  QWidget* focus = focusWidget();
  // The form itself can hold the focus, but it is not one of its controls.
  return focus != nullptr && focus != this && Owns(focus) ? focus : nullptr;
}

void TModuleForm::SetActiveControl(QWidget* control) {
  if (control != nullptr && Owns(control)) control->setFocus(Qt::OtherFocusReason);
}

bool TModuleForm::Owns(const QObject* object) const {
  if (object == this) return true;
  if (object == nullptr || !object->isWidgetType()) return false;
  // isAncestorOf stops at window borders, which keeps child dialogs and popups out.
  return isAncestorOf(static_cast<const QWidget*>(object));
}

QObject* TModuleForm::FindComponent(const QString& name) const {
  // An empty name would otherwise match the first object without a name.
  if (name.isEmpty()) return nullptr;
  for (QObject* child : findChildren<QObject*>()) {
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  }
  return nullptr;
}

void TModuleForm::OnFocusChanged(QWidget*, QWidget* now) {
  // When the focus goes to another window the record stays. Coming back to the same control then
  // runs no handler, while coming back to a different one runs the handler of the control left
  // earlier.
  if (now == nullptr || now == this || !Owns(now)) return;
  // The control left (other than by the dialog keys and accelerators, which clear the record
  // before they move on) gets its exit handler with reason 1.
  if (lastFocused_ != nullptr && lastFocused_ != now) {
    QWidget* left = lastFocused_;
    // Whatever control the handler names is ignored here, because the focus has already moved.
    QWidget* next = nullptr;
    CallExitHandler(left, kExitOther, next);
  }
  // Set after the handler has run, since CallExitHandler may clear the record.
  lastFocused_ = now;
  FocusMoved(now);
}

void TModuleForm::FocusMoved(QWidget*) {}

QWidget* TModuleForm::NextTabStop(QWidget* from, bool backward) const {
  QWidget* start = from != nullptr ? from : const_cast<TModuleForm*>(this);
  QWidget* w = start;
  for (;;) {
    w = backward ? w->previousInFocusChain() : w->nextInFocusChain();
    // The focus chain is a ring, so meeting the start again means that no other stop exists.
    if (w == nullptr || w == start) return nullptr;
    // The whole TabFocus mask is compared, which passes over controls that take the focus by click
    // only.
    if (w != this && Owns(w) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && Usable(w)) {
      return w;
    }
  }
}

bool TModuleForm::DialogKey(bool enter, bool backward) {
  lastFocused_ = nullptr;
  QWidget* active = ActiveControl();
  if (active == nullptr || !active->isEnabled() || WantsKey(active, enter)) return false;
  QWidget* next = nullptr;
  // The handler may delete the control; the guard then becomes null and the search below starts
  // elsewhere.
  QPointer<QWidget> guard = active;
  CallExitHandler(active, kExitByKeyboard, next);
  if (!enter) next = nullptr;  // Tab always moves on
  // A named control that is hidden, disabled or outside the form is passed over, and Enter moves
  // on as Tab does.
  if (next != nullptr && Usable(next) && Owns(next)) {
    next->setFocus(enter ? Qt::OtherFocusReason : Qt::TabFocusReason);
    return true;
  }
  QWidget* target = NextTabStop(guard != nullptr ? guard.data() : ActiveControl(), backward);
  if (target != nullptr && target != ActiveControl()) {
    target->setFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
  }
  // The key counts as used even when there was no other stop to go to.
  return true;
}

// Children are searched in order and the first match ends the search. True with `target` still
// null means that the match was dealt with on the spot or could not be used, so no focus has to
// move.
bool TModuleForm::AcceleratorSearch(QWidget* parent, const QString& accel, QWidget*& target) {
  for (QObject* object : parent->children()) {
    auto* w = qobject_cast<QWidget*>(object);
    if (w == nullptr || w->isWindow()) continue;
    // Both sides are in upper case: "&Save" becomes "&SAVE", which contains "&S".
    const bool matches = CaptionOf(w).toUpper().contains(accel);
    if (auto* label = qobject_cast<QLabel*>(w)) {
      if (!matches) continue;
      // A label that is its own buddy shows its accelerator but has no field to focus.
      QWidget* buddy = label->buddy();
      if (buddy != label && Usable(buddy)) target = buddy;
      return true;
    }
    if (qobject_cast<QPushButton*>(w) != nullptr) {
      if (!matches) continue;
      // A push button acts at once and leaves `target` null, so the focus stays and no exit
      // handler is called from AcceleratorKey.
      if (Usable(w)) static_cast<QPushButton*>(w)->click();
      return true;
    }
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      if (!matches) continue;
      if (Usable(radio)) radio->setChecked(true);
      return true;
    }
    if (auto* group = qobject_cast<QGroupBox*>(w); group != nullptr && matches) {
      if (Usable(group)) {
        // A group box passes the focus to its first usable direct child.
        for (QObject* c : group->children()) {
          auto* cw = qobject_cast<QWidget*>(c);
          if (cw != nullptr && !cw->isWindow() && Usable(cw)) {
            target = cw;
            break;
          }
        }
      }
      return true;
    }
    // Hidden or disabled containers are not entered, so accelerators inside them stay silent.
    if (Usable(w) && AcceleratorSearch(w, accel, target)) return true;
  }
  return false;
}

bool TModuleForm::AcceleratorKey(QChar character) {
  const QString accel = QStringLiteral("&") + character.toUpper();
  QWidget* target = nullptr;
  if (!AcceleratorSearch(this, accel, target)) return false;
  if (target == nullptr) return true;
  if (QWidget* active = ActiveControl(); Usable(active)) {
    // Only fills the handler's parameter; the accelerator's target is used whatever the handler
    // puts there.
    QWidget* next = active;
    CallExitHandler(active, kExitByKeyboard, next);
  }
  // Tested again because the exit handler may have disabled or hidden the target.
  if (Usable(target)) target->setFocus(Qt::ShortcutFocusReason);
  return true;
}

bool TModuleForm::WindowMessage(uint32_t, uintptr_t) {
  return false;
}

bool TModuleForm::KeyDown(QKeyEvent*) {
  return false;
}
bool TModuleForm::KeyUp(QKeyEvent*) {
  return false;
}

bool TModuleForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) {
    return QWidget::eventFilter(watched, event);
  }
  // A key event travels from the focus widget up its parents, and application filters see it at
  // every step: take it at the first.
  QWidget* first = QApplication::focusWidget();
  if (watched != (first != nullptr ? static_cast<QObject*>(first) : this) || !Owns(watched)) {
    return QWidget::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  if (type == QEvent::ShortcutOverride) {
    // Every key of the form takes the path below: no shortcut of Qt's own (mnemonics, actions)
    // fires in between.
    key->accept();
    return true;
  }
  if (type == QEvent::KeyRelease) return KeyUp(key);
  if (KeyDown(key)) return true;
  const int k = key->key();
  const Qt::KeyboardModifiers mods = key->modifiers();
  // Ctrl+Alt is left out because Windows reports AltGr that way, and AltGr types characters.
  if ((mods & Qt::AltModifier) && !(mods & Qt::ControlModifier)) {
    QChar character;
    if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
      character = key->text().at(0);
    } else if (k >= 0x20 && k < 0x10000 && QChar(k).isPrint()) {
      character = QChar(k);
    }
    if (!character.isNull()) {
      AcceleratorKey(character);
      return true;  // never passed on
    }
  }
  if (k == Qt::Key_Tab || k == Qt::Key_Backtab) {
    // Qt usually reports Shift+Tab as Key_Backtab, but Tab with the Shift modifier is taken the
    // same way.
    const bool backward = k == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
    return DialogKey(false, backward);
  }
  // Key_Return is the main key and Key_Enter the one on the keypad.
  if (k == Qt::Key_Return || k == Qt::Key_Enter) return DialogKey(true, false);
  return false;
}

}  // namespace pt
