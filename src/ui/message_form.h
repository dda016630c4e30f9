// The module's message dialog window: BuildMessageDialog lays a TMessageForm out for its text (the
// average letter size of its bold font, the text word-wrapped within half the screen width, the
// type's icon, the buttons in bit order), and its one-second timer counts down to the automatic
// answer. ShowMessageDialog is the answerer the application installs for MessageDialog when an
// operator can see the windows.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string_view>

#include "support/message_dialog.h"
#include "ui/keyboard_return.h"

class QKeyEvent;
class QPushButton;

namespace pt {

class TMessageForm : public QDialog {
  Q_OBJECT

 public:
  // The countdown in seconds (0 or less: no automatic answer) and the automatic answer.
  TMessageForm(int32_t countdown, uint16_t timeoutResult);
  // Stops the timer first.
  ~TMessageForm() override;

  // Starts the one-second timer (through the timer port).
  void StartTimer();
  // Every second: the countdown goes down by one while above 0; when it goes from 1 to 0 the
  // dialog closes with the automatic answer (an automatic answer of 0 closes nothing).
  void TimerTick();
  int32_t Countdown() const { return FCountdown; }
  uint16_t TimeoutResult() const { return FTimeoutResult; }

  // The button of a bit, or null when the dialog has none.
  QPushButton* Button(MsgDlgButtons bit) const;
  // Adds a button of the table; a click closes the dialog with its modal result (Help: opens help,
  // of which the module has none, and keeps the dialog open).
  QPushButton* AddButton(const MsgDlgButtonInfo& info);
  // The button Esc presses (none: Esc does nothing).
  void SetCancelButton(QPushButton* button) { cancelButton_ = button; }

  // The window's own close command answers kMrCancel.
  void reject() override;
  // The window the question was asked over has the keyboard again before the dialog goes.
  void done(int result) override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  int32_t FTimer = 0;  // the timer's id in the timer port; 0: none
  int32_t FCountdown;
  uint16_t FTimeoutResult;
  QPushButton* cancelButton_ = nullptr;
  tKeyboardReturn keyboardReturn_;
};

// The dialog for a message (Windows-1251, lines separated by CR LF), built and not shown; its
// countdown has started. Captions and button texts come from the interface-text table.
std::unique_ptr<TMessageForm> BuildMessageDialog(std::string_view text, MsgDlgType type,
                                                 MsgDlgButtons buttons, int32_t countdown,
                                                 uint16_t timeoutResult);

// Builds the dialog, shows it modally, frees it (an error while freeing is ignored) and answers
// its modal result. Install it with SetMessageDialogAnswerer when an operator can see the windows.
int32_t ShowMessageDialog(const MessageDialogRequest& request);

}  // namespace pt
