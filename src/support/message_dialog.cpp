// The message dialog's tables, its headless answer and the answerer every question goes through.
#include "support/message_dialog.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "support/cp1251.h"

namespace pt {
namespace {

constexpr std::array<MsgDlgButtonInfo, kMsgDlgButtonCount> kButtons = {{
    {kMbYes, "Yes", PT_W1251("Да"), kMrYes},
    {kMbNo, "No", PT_W1251("Нет"), kMrNo},
    {kMbOK, "OK", "OK", kMrOk},
    {kMbCancel, "Cancel", PT_W1251("Отмена"), kMrCancel},
    {kMbAbort, "Abort", PT_W1251("Прервать"), kMrAbort},
    {kMbRetry, "Retry", PT_W1251("Повтор"), kMrRetry},
    {kMbIgnore, "Ignore", PT_W1251("Пропустить"), kMrIgnore},
    {kMbAll, "All", PT_W1251("Все"), kMrAll},
    {kMbNoToAll, "NoToAll", PT_W1251("Нет для всех"), kMrNoToAll},
    {kMbYesToAll, "YesToAll", PT_W1251("Да для всех"), kMrYesToAll},
    {kMbHelp, "Help", PT_W1251("&Справка"), kMrNone},
}};

// Captions of the types kWarning .. kConfirmation.
constexpr std::array<std::string_view, 4> kTypeCaptions = {
    PT_W1251("ВНИМАНИЕ !"),
    PT_W1251("ОШИБКА !!"),
    PT_W1251("Информация"),
    PT_W1251("Подтвердите .."),
};

MsgDlgButtons FirstOf(MsgDlgButtons buttons, std::initializer_list<MsgDlgButtons> choices) {
  for (MsgDlgButtons b : choices) {
    if ((buttons & b) != 0) return b;
  }
  return 0;
}

MessageDialogAnswerer& InstalledAnswerer() {
  static MessageDialogAnswerer answerer;
  return answerer;
}

}  // namespace

std::span<const MsgDlgButtonInfo, kMsgDlgButtonCount> MessageDialogButtons() {
  return kButtons;
}

std::string MessageDialogCaption(MsgDlgType type, std::string_view dialogTitle,
                                 std::string_view applicationTitle) {
  const auto index = static_cast<int32_t>(type);
  if (type == MsgDlgType::kCustom || index < 0 || index >= 4) return std::string(applicationTitle);
  std::string caption = Trim(dialogTitle);
  if (!caption.empty()) caption += " - ";
  caption += kTypeCaptions[static_cast<size_t>(index)];
  return caption;
}

MsgDlgButtons DefaultButton(MsgDlgButtons buttons) {
  return FirstOf(buttons, {kMbOK, kMbYes, kMbRetry});
}

MsgDlgButtons CancelButton(MsgDlgButtons buttons) {
  return FirstOf(buttons, {kMbCancel, kMbNo, kMbOK});
}

int32_t HeadlessMessageDialog(const MessageDialogRequest& request) {
  if (request.countdown > 0 && request.timeoutResult != kMrNone) return request.timeoutResult;
  return kMrCancel;
}

int32_t MessageDialog(std::string_view text, MsgDlgType type, MsgDlgButtons buttons,
                      int32_t countdown, uint16_t timeoutResult) {
  const MessageDialogRequest request{text, type, buttons, countdown, timeoutResult};
  // A copy: the answerer may install another one while it runs.
  const MessageDialogAnswerer answerer = InstalledAnswerer();
  return answerer ? answerer(request) : HeadlessMessageDialog(request);
}

MessageDialogAnswerer SetMessageDialogAnswerer(MessageDialogAnswerer answerer) {
  return std::exchange(InstalledAnswerer(), std::move(answerer));
}

}  // namespace pt
