// The message dialog's tables, its headless answer and the answerer every question goes through.
#include "support/message_dialog.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "support/cp1251.h"
#include "support/log.h"
#include "support/ui_texts.h"

namespace pt {
namespace {

// Rows follow the bits, so row n is the button of bit 1 << n (Retry: row 5, bit value 32).
constexpr std::array<MsgDlgButtonInfo, kMsgDlgButtonCount> kButtons = {{
    {kMbYes, "Yes", kUiTextYes, kMrYes},
    {kMbNo, "No", kUiTextNo, kMrNo},
    {kMbOK, "OK", kUiTextOK, kMrOk},
    {kMbCancel, "Cancel", kUiTextCancel, kMrCancel},
    {kMbAbort, "Abort", kUiTextAbort, kMrAbort},
    {kMbRetry, "Retry", kUiTextRetry, kMrRetry},
    {kMbIgnore, "Ignore", kUiTextIgnore, kMrIgnore},
    {kMbAll, "All", kUiTextAll, kMrAll},
    {kMbNoToAll, "NoToAll", kUiTextNoToAll, kMrNoToAll},
    {kMbYesToAll, "YesToAll", kUiTextYesToAll, kMrYesToAll},
    {kMbHelp, "Help", kUiTextHelp, kMrNone},
}};

// The order of `choices` decides, not the bit order: for Yes and OK together DefaultButton answers
// OK, although Yes is the lower bit.
MsgDlgButtons FirstOf(MsgDlgButtons buttons, std::initializer_list<MsgDlgButtons> choices) {
  for (MsgDlgButtons b : choices) {
    if ((buttons & b) != 0) return b;
  }
  return 0;
}

// A function-local static is built at first use, so code that runs during static initialization
// can install an answerer too.
MessageDialogAnswerer& InstalledAnswerer() {
  static MessageDialogAnswerer answerer;
  return answerer;
}

std::string& DialogTitleText() {
  static std::string title;
  return title;
}

}  // namespace

std::span<const MsgDlgButtonInfo, kMsgDlgButtonCount> MessageDialogButtons() {
  return kButtons;
}

std::string MessageDialogButtonCaption(MsgDlgButtons bit) {
  for (const MsgDlgButtonInfo& b : kButtons) {
    if (b.bit == bit) return UiText(b.uiText);
  }
  return {};
}

std::string MessageDialogCaption(MsgDlgType type, std::string_view dialogTitle,
                                 std::string_view applicationTitle) {
  const auto index = static_cast<int32_t>(type);
  // A value cast from outside the enum, such as 7, gets the application's title like kCustom.
  if (type == MsgDlgType::kCustom || index < 0 || index >= 4) return std::string(applicationTitle);
  std::string caption = Trim(dialogTitle);
  if (!caption.empty()) caption += " - ";
  // Needs the four type captions to stand in the table in enum order: kInformation reads entry
  // kUiTextWarning + 2.
  caption += UiText(kUiTextWarning + index);
  return caption;
}

const std::string& DialogTitle() {
  return DialogTitleText();
}

void SetDialogTitle(std::string_view title) {
  DialogTitleText() = title;
}

MsgDlgButtons DefaultButton(MsgDlgButtons buttons) {
  return FirstOf(buttons, {kMbOK, kMbYes, kMbRetry});
}

MsgDlgButtons CancelButton(MsgDlgButtons buttons) {
  return FirstOf(buttons, {kMbCancel, kMbNo, kMbOK});
}

int32_t HeadlessMessageDialog(const MessageDialogRequest& request) {
  // A countdown of 30 with kMrYes answers 6; with countdown 0 the same request answers kMrCancel,
  // 2.
  if (request.countdown > 0 && request.timeoutResult != kMrNone) return request.timeoutResult;
  return kMrCancel;
}

int32_t MessageDialog(std::string_view text, MsgDlgType type, MsgDlgButtons buttons,
                      int32_t countdown, uint16_t timeoutResult) {
  // The request only views `text`, so an answerer that keeps the question must copy it.
  const MessageDialogRequest request{text, type, buttons, countdown, timeoutResult};
  // A copy: the answerer may install another one while it runs.
  const MessageDialogAnswerer answerer = InstalledAnswerer();
  if (answerer) return answerer(request);
  const int32_t result = HeadlessMessageDialog(request);
  std::string line = "MessageDialog: no operator can answer, automatic answer ";
  line += std::to_string(result);
  line += ": ";
  // CR LF and other control characters become spaces to keep the question on one log line. The
  // cast matters: with a signed char, Windows-1251 letters above 127 would be negative and turn
  // into spaces too.
  for (char c : text) line += static_cast<unsigned char>(c) < ' ' ? ' ' : c;
  LogMessage(line);
  return result;
}

MessageDialogAnswerer SetMessageDialogAnswerer(MessageDialogAnswerer answerer) {
  return std::exchange(InstalledAnswerer(), std::move(answerer));
}

}  // namespace pt
