/*
 * Lays out, shows and answers a modal message box with an optional countdown. ShowMessageDialog
 * builds the window through BuildMessageDialog, runs it with exec and returns the code given to
 * done. Clicks on buttons that have a result, the window's close command and the last tick of the
 * countdown all end in done; Esc gets there through the cancel button's click. The sizes derive
 * from the dialog's font, so the font must be set before anything is measured, and the total size
 * must be known before the icon, text and buttons are placed.
 */
#include "ui/message_form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/timer.h"
#include "support/ui_texts.h"
#include "ui/fonts.h"
#include "ui/host_window.h"
#include "ui/qt_text.h"
#include "ui/screen.h"

namespace pt {
namespace {

constexpr int kDesignWidth = 1024;
constexpr int kIconSize = 32;
constexpr int kFontSize = 11;  // points on a screen at least 1024 pixels wide
constexpr int kTickMs = 1000;

// a * b / c rounded to the nearest whole number, halves away from zero.
int MulDiv(int a, int b, int c) {
  // The product is formed in double, so it cannot overflow int; 10 * 7 / 4 is 17.5 and gives 18.
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

QString ButtonName(const MsgDlgButtonInfo& info) {
  return QString::fromLatin1(info.name.data(), static_cast<qsizetype>(info.name.size()));
}

// The platform style's message box icons: exclamation, stop, information, question.
bool TypeIcon(MsgDlgType type, QStyle::StandardPixmap& icon) {
  // A type without an icon answers false and leaves `icon` as it was, so the caller must look at
  // the answer first.
  switch (type) {
    case MsgDlgType::kWarning:
      icon = QStyle::SP_MessageBoxWarning;
      return true;
    case MsgDlgType::kError:
      icon = QStyle::SP_MessageBoxCritical;
      return true;
    case MsgDlgType::kInformation:
      icon = QStyle::SP_MessageBoxInformation;
      return true;
    case MsgDlgType::kConfirmation:
      icon = QStyle::SP_MessageBoxQuestion;
      return true;
    default:
      return false;
  }
}

QString Caption(MsgDlgType type) {
  const auto index = static_cast<int32_t>(type);
  // Types from kCustom on, and negative values, have no caption of their own and take the
  // application's name.
  if (index >= 0 && index < static_cast<int32_t>(MsgDlgType::kCustom)) {
    return FromCp1251(MessageDialogCaption(type, DialogTitle(), {}));
  }
  return QGuiApplication::applicationDisplayName();
}

}  // namespace

TMessageForm::TMessageForm(int32_t countdown, uint16_t timeoutResult)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      FCountdown(countdown),
      FTimeoutResult(timeoutResult) {
  BelongToHostWindow(this);
}

TMessageForm::~TMessageForm() {
  TimerPort().StopTimer(std::exchange(FTimer, 0));
}

void TMessageForm::StartTimer() {
  // A second call replaces the running timer; two at once would count down twice as fast.
  TimerPort().StopTimer(FTimer);
  FTimer = TimerPort().StartTimer(kTickMs, [this] { TimerTick(); });
}

void TMessageForm::TimerTick() {
  // The timer keeps running after the countdown reaches 0, so later ticks must end here. With a
  // countdown of 2, the first tick leaves 1 and the second closes the dialog.
  if (FCountdown <= 0) return;
  --FCountdown;
  if (FCountdown == 0 && FTimeoutResult != kMrNone) done(FTimeoutResult);
}

QPushButton* TMessageForm::Button(MsgDlgButtons bit) const {
  for (const MsgDlgButtonInfo& info : MessageDialogButtons()) {
    // Found by the object name that AddButton gave it, so renaming a button hides it from this
    // lookup.
    if (info.bit == bit) return findChild<QPushButton*>(ButtonName(info));
  }
  return nullptr;
}

QPushButton* TMessageForm::AddButton(const MsgDlgButtonInfo& info) {
  auto* button = new QPushButton(FromCp1251(MessageDialogButtonCaption(info.bit)), this);
  button->setObjectName(ButtonName(info));
  // Copied so that the click handler holds the number itself and no reference to `info`.
  const int32_t result = info.result;
  if (result != kMrNone) {
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
  }
  return button;
}

void TMessageForm::reject() {
  // QDialog's own reject would answer 0, which callers could not tell from a modal result of none.
  done(kMrCancel);
}

void TMessageForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  keyboardReturn_.Remember(this);
}

void TMessageForm::done(int result) {
  // Must come before QDialog::done, which hides the window.
  keyboardReturn_.HandBack();
  QDialog::done(result);
}

void TMessageForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Esc is handled here because QDialog would turn it into reject, and so into kMrCancel, even
    // for a dialog without a cancel button. A disabled cancel button ignores Esc too.
    if (cancelButton_ != nullptr && cancelButton_->isEnabled()) cancelButton_->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

std::unique_ptr<TMessageForm> BuildMessageDialog(std::string_view text, MsgDlgType type,
                                                 MsgDlgButtons buttons, int32_t countdown,
                                                 uint16_t timeoutResult) {
  const int screenWidth = ScreenWidth();
  const int screenHeight = ScreenHeight();
  // The factor of a screen narrower than the design width. Nothing of the dialog exists before
  // its font is set, so scaling it comes down to the font's size.
  const double factor =
      screenWidth < kDesignWidth ? static_cast<double>(screenWidth) / kDesignWidth : 1.0;

  auto dialog = std::make_unique<TMessageForm>(countdown, timeoutResult);
  QFont font(QStringLiteral("MS Sans Serif"));
  // On a screen 800 pixels wide the factor is 0.78125, and 11 points become 8.59, rounded to 9.
  font.setPointSize(static_cast<int>(std::lround(kFontSize * factor)));
  font.setBold(true);
  dialog->setFont(font);
  QPalette palette = dialog->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::ButtonText, Qt::black);
  dialog->setPalette(palette);

  // The average letter: the 52 letters of the Latin alphabet.
  const QFontMetrics metrics(dialog->font());
  const int cx = metrics.horizontalAdvance(
                     QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                 52;
  const int cy = metrics.height();
  // Horizontal measures are in quarters of the average letter width, vertical ones in eighths of
  // the font height. With cx = 8 and cy = 16 both margins are 16, both spacings 20, a button is
  // 100 by 28 and the gap between buttons is 8.
  const int hMargin = MulDiv(8, cx, 4);
  const int vMargin = MulDiv(8, cy, 8);
  const int hSpacing = MulDiv(10, cx, 4);
  const int vSpacing = MulDiv(10, cy, 8);
  const int buttonWidth = MulDiv(50, cx, 4);
  const int buttonHeight = MulDiv(14, cy, 8);
  const int buttonSpacing = MulDiv(4, cx, 4);

  QString message = FromCp1251(text);
  message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  // The width is the limit for wrapping; the height of 0 does not limit the result, which grows
  // with the number of lines.
  const QRect textRect = metrics.boundingRect(QRect(0, 0, screenWidth / 2, 0),
                                              Qt::TextWordWrap | Qt::TextExpandTabs, message);
  // QRect::right() is the last pixel inside the rectangle, hence the 1 added here and to the
  // bottom.
  const int textWidth = textRect.right() + 1;
  const int textHeight = textRect.bottom() + 1;

  QStyle::StandardPixmap icon{};
  const bool hasIcon = TypeIcon(type, icon);
  int blockWidth = textWidth;
  int blockHeight = textHeight;
  if (hasIcon) {
    blockWidth += kIconSize + hSpacing;
    blockHeight = std::max(blockHeight, kIconSize);
  }

  int buttonCount = 0;
  for (const MsgDlgButtonInfo& info : MessageDialogButtons()) {
    if ((buttons & info.bit) != 0) ++buttonCount;
  }
  // Without buttons the formula would give a negative width, one gap below zero. Three buttons of
  // 100 with gaps of 8 take 316.
  const int buttonsWidth =
      buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing : 0;

  const int clientWidth = std::max(blockWidth, buttonsWidth) + 2 * hMargin;
  const int clientHeight = blockHeight + buttonHeight + vSpacing + 2 * vMargin;
  dialog->setFixedSize(clientWidth, clientHeight);
  dialog->move(screenWidth / 2 - clientWidth / 2, screenHeight / 2 - clientHeight / 2);
  dialog->setWindowTitle(Caption(type));

  if (hasIcon) {
    auto* image = new QLabel(dialog.get());
    image->setObjectName(QStringLiteral("Image"));
    image->setGeometry(hMargin, vMargin, kIconSize, kIconSize);
    image->setPixmap(
        dialog->style()->standardIcon(icon, nullptr, dialog.get()).pixmap(kIconSize, kIconSize));
  }
  auto* label = new QLabel(message, dialog.get());
  label->setObjectName(QStringLiteral("Message"));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  // blockWidth - textWidth is the room taken by the icon and its spacing, or 0 without an icon.
  // With an icon of 32, a spacing of 20 and a margin of 16, the text starts at 68.
  label->setGeometry(blockWidth - textWidth + hMargin, vMargin, textWidth, textHeight);

  const MsgDlgButtons defaultBit = DefaultButton(buttons);
  const MsgDlgButtons cancelBit = CancelButton(buttons);
  int x = (clientWidth - buttonsWidth) / 2;
  // This leaves exactly vMargin below the buttons, because clientHeight counts the same parts plus
  // the button height and a second margin.
  const int y = blockHeight + vMargin + vSpacing;
  for (const MsgDlgButtonInfo& info : MessageDialogButtons()) {
    // The same test as in the count above; if the two differed, the row would no longer be
    // centred.
    if ((buttons & info.bit) == 0) continue;
    QPushButton* button = dialog->AddButton(info);
    button->setGeometry(x, y, buttonWidth, buttonHeight);
    if (info.bit == defaultBit) {
      button->setDefault(true);
      button->setFocus(Qt::OtherFocusReason);
    }
    if (info.bit == cancelBit) dialog->SetCancelButton(button);
    x += buttonWidth + buttonSpacing;
  }

  dialog->StartTimer();
  AdjustFormFonts(dialog.get(), false);
  return dialog;
}

int32_t ShowMessageDialog(const MessageDialogRequest& request) {
  std::unique_ptr<TMessageForm> dialog = BuildMessageDialog(
      request.text, request.type, request.buttons, request.countdown, request.timeoutResult);
  // exec returns the number passed to done; it is kept in a local because the dialog is freed
  // before the answer is given.
  const int32_t result = dialog->exec();
  try {
    dialog.reset();
  } catch (...) {
  }
  return result;
}

}  // namespace pt
