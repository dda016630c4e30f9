// MessageDialog: the module's modal question and message box. The caller gives the message, the
// dialog type, the buttons, a countdown in seconds and the answer given when the countdown runs
// out; the installed answerer (the dialog window, or a test) gives the modal result. Without one,
// no operator can answer, and the headless answerer gives the automatic answer at once.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace pt {

// Dialog types, in their fixed order.
enum class MsgDlgType : int32_t {
  kWarning = 0,
  kError = 1,
  kInformation = 2,
  kConfirmation = 3,
  kCustom = 4,  // the application's title as caption, no icon
};

// Buttons: one bit each, in the order they stand on screen.
using MsgDlgButtons = uint16_t;
inline constexpr MsgDlgButtons kMbYes = 1u << 0;
inline constexpr MsgDlgButtons kMbNo = 1u << 1;
inline constexpr MsgDlgButtons kMbOK = 1u << 2;
inline constexpr MsgDlgButtons kMbCancel = 1u << 3;
inline constexpr MsgDlgButtons kMbAbort = 1u << 4;
inline constexpr MsgDlgButtons kMbRetry = 1u << 5;
inline constexpr MsgDlgButtons kMbIgnore = 1u << 6;
inline constexpr MsgDlgButtons kMbAll = 1u << 7;
inline constexpr MsgDlgButtons kMbNoToAll = 1u << 8;
inline constexpr MsgDlgButtons kMbYesToAll = 1u << 9;
inline constexpr MsgDlgButtons kMbHelp = 1u << 10;  // opens help, never closes the dialog
inline constexpr int kMsgDlgButtonCount = 11;

// Modal results.
inline constexpr int32_t kMrNone = 0;
inline constexpr int32_t kMrOk = 1;
inline constexpr int32_t kMrCancel = 2;
inline constexpr int32_t kMrAbort = 3;
inline constexpr int32_t kMrRetry = 4;
inline constexpr int32_t kMrIgnore = 5;
inline constexpr int32_t kMrYes = 6;
inline constexpr int32_t kMrNo = 7;
inline constexpr int32_t kMrAll = 8;
inline constexpr int32_t kMrNoToAll = 9;
inline constexpr int32_t kMrYesToAll = 10;

// One button: its bit, the name of its control, the UiTexts entry of its caption and its modal
// result.
struct MsgDlgButtonInfo {
  MsgDlgButtons bit;
  std::string_view name;
  int uiText;
  int32_t result;
};
// The eleven buttons in bit order.
std::span<const MsgDlgButtonInfo, kMsgDlgButtonCount> MessageDialogButtons();
// A button's caption (Windows-1251), read from the interface-text table at each call: "Да", "Нет",
// "OK", "Отмена", "Прервать", "Повтор", "Пропустить", "Все", "Нет для всех", "Да для всех",
// "&Справка" unless a language file translated them. Empty for a bit that is no single button.
std::string MessageDialogButtonCaption(MsgDlgButtons bit);

// The caption of a dialog: for kCustom the application's title; otherwise the dialog title trimmed,
// " - " when it is not empty, and the type's caption read from the interface-text table
// ("ВНИМАНИЕ !", "ОШИБКА !!", "Информация", "Подтвердите .." unless translated).
std::string MessageDialogCaption(MsgDlgType type, std::string_view dialogTitle,
                                 std::string_view applicationTitle);
// The module-wide title put before the type captions: empty unless set, and the module sets none.
const std::string& DialogTitle();
void SetDialogTitle(std::string_view title);
// The button Enter presses: OK, else Yes, else Retry, when in the set; 0 when none of them is.
MsgDlgButtons DefaultButton(MsgDlgButtons buttons);
// The button Esc presses: Cancel, else No, else OK, when in the set; 0 when none of them is.
MsgDlgButtons CancelButton(MsgDlgButtons buttons);

// One question as the caller asked it.
struct MessageDialogRequest {
  std::string_view text;  // Windows-1251; lines separated by CR LF
  MsgDlgType type = MsgDlgType::kWarning;
  MsgDlgButtons buttons = 0;
  int32_t countdown = 0;       // seconds until the automatic answer; 0 or less: none
  uint16_t timeoutResult = 0;  // the automatic answer
};

// Gives the modal result of a question. An error it throws reaches MessageDialog's caller.
using MessageDialogAnswerer = std::function<int32_t(const MessageDialogRequest&)>;

// The answer when nobody can answer: the automatic answer when there is a countdown and the
// automatic answer is a modal result other than kMrNone; otherwise kMrCancel, the answer of a
// dialog closed by its window's own close command (it would wait for ever otherwise).
int32_t HeadlessMessageDialog(const MessageDialogRequest& request);

// Asks the question modally and answers the modal result, through the installed answerer; with
// none, the headless answer, written to the module's log with the question.
int32_t MessageDialog(std::string_view text, MsgDlgType type, MsgDlgButtons buttons,
                      int32_t countdown, uint16_t timeoutResult);

// Installs the answerer every later MessageDialog uses (an empty one: the headless answerer) and
// gives back the one installed before. The module's single thread only.
MessageDialogAnswerer SetMessageDialogAnswerer(MessageDialogAnswerer answerer);

// Installs an answerer for its lifetime; the previous one comes back when it ends.
class ScopedMessageDialogAnswerer {
 public:
  explicit ScopedMessageDialogAnswerer(MessageDialogAnswerer answerer)
      : previous_(SetMessageDialogAnswerer(std::move(answerer))) {}
  ~ScopedMessageDialogAnswerer() { SetMessageDialogAnswerer(std::move(previous_)); }
  ScopedMessageDialogAnswerer(const ScopedMessageDialogAnswerer&) = delete;
  ScopedMessageDialogAnswerer& operator=(const ScopedMessageDialogAnswerer&) = delete;

 private:
  MessageDialogAnswerer previous_;
};

}  // namespace pt
