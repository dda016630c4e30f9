// The message dialog window: its layout for the text, icon and buttons, its captions from the
// interface texts, the keys that answer it and the countdown to the automatic answer. The
// countdown runs on manual timers, so no test waits.
#include "ui/message_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/timer.h"
#include "support/cp1251.h"
#include "support/ui_texts.h"
#include "ui/screen.h"

namespace pt {
namespace {

// The dialog functions take their text as Windows-1251 bytes, so Russian literals written in UTF-8
// pass through here first. Plain ASCII is the same in both encodings, which is why other tests
// hand over "?" or "x" directly.
std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Rounds to the nearest integer, halves away from zero, where integer division would cut off:
// MulDiv(10, 7, 4) is 17.5 and gives 18, not 17. The divisor must not be 0.
int MulDiv(int a, int b, int c) {
  return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// Null both when nothing modal is open and when the modal widget is of another class, so callers
// check before using it.
TMessageForm* OpenDialog() {
  return qobject_cast<TMessageForm*>(QApplication::activeModalWidget());
}

// Shows the question through the dialog window and runs `operate` on the open dialog from inside
// its modal loop; answers the modal result.
int32_t Ask(const MessageDialogRequest& request, std::function<void(TMessageForm*)> operate) {
  bool ran = false;
  // Queued before the blocking call below, the zero timer can fire only once an event loop runs,
  // which is the dialog's own modal loop. The captures by reference hold because this function is
  // still waiting at that point.
  QTimer::singleShot(0, [&] {
    TMessageForm* dialog = OpenDialog();
    ran = true;
    if (dialog == nullptr) {
      ADD_FAILURE() << "no dialog open";
      return;
    }
    operate(dialog);
  });
  const int32_t result = ShowMessageDialog(request);
  // Catches a dialog call that came back without running its loop; otherwise the checks inside
  // `operate` would be skipped unnoticed.
  EXPECT_TRUE(ran);
  return result;
}

class MessageFormTest : public ::testing::Test {
 protected:
  // Interface texts and the dialog title are set through free functions, not on the fixture, so a
  // changed caption would carry over into the next test.
  void TearDown() override {
    ResetUiTexts();
    SetDialogTitle("");
  }
  ScopedManualTimers timers_;
  // A fixed width keeps the font size and the position independent of the real display. Tests that
  // need another width put a second override on top for their own scope.
  ScopedScreenWidth screen_{1280};
};

TEST_F(MessageFormTest, LayoutOfAOneLineQuestionWithTheWarningIcon) {
  const std::string question = W("Архивировать бланк?");
  const auto dialog =
      BuildMessageDialog(question, MsgDlgType::kWarning, kMbOK | kMbCancel, 10, kMrCancel);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->windowTitle(), Q("ВНИМАНИЕ !"));
  const QFont font = dialog->font();
  EXPECT_EQ(font.family(), QStringLiteral("MS Sans Serif"));
  EXPECT_EQ(font.pointSize(), 11);
  EXPECT_TRUE(font.bold());

  // The layout values from the average letter of the dialog's font.
  const QFontMetrics metrics(font);
  // The average width of the 52 letters, cut to whole pixels by the integer division: a total
  // advance of 530 gives 10.
  const int cx = metrics.horizontalAdvance(
                     QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                 52;
  const int cy = metrics.height();
  // Distances are in dialog units, a quarter of the average letter's width and an eighth of its
  // height, so they scale with the font. With cx 10 and cy 20, both margins are 20, both spacings
  // 25, and a button is 125 by 35.
  const int hMargin = MulDiv(8, cx, 4), vMargin = MulDiv(8, cy, 8);
  const int hSpacing = MulDiv(10, cx, 4), vSpacing = MulDiv(10, cy, 8);
  const int buttonWidth = MulDiv(50, cx, 4), buttonHeight = MulDiv(14, cy, 8);
  const int buttonSpacing = MulDiv(4, cx, 4);
  // 640 is half of the fixture's 1280, the limit at which the text wraps.
  const QRect text = metrics.boundingRect(
      QRect(0, 0, 640, 0), Qt::TextWordWrap | Qt::TextExpandTabs, Q("Архивировать бланк?"));
  // The heights expected below take the icon's 32 as the height of the block. Taller text would
  // break those formulas, so the test stops here instead of failing on them.
  ASSERT_LT(text.height(), 32) << "one line of text is lower than the icon";

  const auto* image = dialog->findChild<QLabel*>(QStringLiteral("Image"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->geometry(), QRect(hMargin, vMargin, 32, 32));
  EXPECT_FALSE(image->pixmap().isNull());

  const auto* message = dialog->findChild<QLabel*>(QStringLiteral("Message"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), Q("Архивировать бланк?"));
  EXPECT_EQ(message->geometry(),
            QRect(32 + hSpacing + hMargin, vMargin, text.width(), text.height()));

  // The icon-and-text block is 32 high: the buttons stand below it.
  const int blockWidth = text.width() + 32 + hSpacing;
  const int buttonsWidth = 2 * buttonWidth + buttonSpacing;
  // The wider of the text block and the button row decides. With cx 10 the two buttons take 2 *
  // 125 + 10 = 260; a text 150 wide makes a block of only 207, so the client width is 260 + 40 =
  // 300 and the buttons start at x = 20.
  const int clientWidth = std::max(blockWidth, buttonsWidth) + 2 * hMargin;
  EXPECT_EQ(dialog->size(), QSize(clientWidth, 32 + buttonHeight + vSpacing + 2 * vMargin));
  const int x = (clientWidth - buttonsWidth) / 2;
  const int y = 32 + vMargin + vSpacing;
  QPushButton* ok = dialog->Button(kMbOK);
  QPushButton* cancel = dialog->Button(kMbCancel);
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(ok->geometry(), QRect(x, y, buttonWidth, buttonHeight));
  EXPECT_EQ(cancel->geometry(),
            QRect(x + buttonWidth + buttonSpacing, y, buttonWidth, buttonHeight));
  EXPECT_EQ(ok->text(), QStringLiteral("OK"));
  EXPECT_EQ(cancel->text(), Q("Отмена"));
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(cancel->isDefault());
  // A button that was not asked for is answered with null, so callers must know which buttons the
  // dialog was built with.
  EXPECT_EQ(dialog->Button(kMbYes), nullptr);
  // Each half is cut to an integer on its own, which matters for odd sizes: a width of 301 gives
  // 640 - 150 = 490, while (1280 - 301) / 2 would give 489.
  EXPECT_EQ(dialog->pos(),
            QPoint(1280 / 2 - clientWidth / 2, ScreenHeight() / 2 - dialog->height() / 2));
}

TEST_F(MessageFormTest, TheIconIsDrawnBesideTheText) {
  // A blank message: only the icon can draw into its square.
  const auto warning = BuildMessageDialog(" ", MsgDlgType::kWarning, kMbOK, 0, 0);
  const auto custom = BuildMessageDialog(" ", MsgDlgType::kCustom, kMbOK, 0, 0);
  EXPECT_EQ(custom->findChild<QLabel*>(QStringLiteral("Image")), nullptr);
  const QRect iconArea = warning->findChild<QLabel*>(QStringLiteral("Image"))->geometry();
  // The dialog's background colour everywhere in the icon's square, or not.
  const auto plain = [](QWidget* w, QRect area) {
    // Grabbing paints the widget into a pixmap without showing it, so the test needs no event
    // loop. The corner pixel serves as background because the margins keep the icon away from it.
    const QImage image = w->grab().toImage();
    const QRgb background = image.pixel(0, 0);
    // QRect's bottom and right are the last row and column inside the rectangle, hence the
    // inclusive comparisons.
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (image.pixel(x, y) != background) return false;
      }
    }
    return true;
  };
  EXPECT_FALSE(plain(warning.get(), iconArea));
  EXPECT_TRUE(plain(custom.get(), iconArea)) << "a custom dialog has no icon";
  // With no icon the text moves left to the margin, where the icon would have stood.
  EXPECT_EQ(custom->findChild<QLabel*>(QStringLiteral("Message"))->x(), iconArea.x());
}

TEST_F(MessageFormTest, FontFollowsTheScreenWidth) {
  struct Case {
    int screenWidth;
    int pointSize;
  };
  // 1023 gets the full size although it is below 1024, so the smaller sizes do not apply to every
  // narrower screen.
  const Case cases[] = {{800, 9}, {640, 7}, {1023, 11}, {1024, 11}, {1600, 11}};
  for (const Case& c : cases) {
    const ScopedScreenWidth screen(c.screenWidth);
    const auto dialog = BuildMessageDialog("x", MsgDlgType::kInformation, kMbOK, 0, 0);
    EXPECT_EQ(dialog->font().pointSize(), c.pointSize) << c.screenWidth;
  }
}

TEST_F(MessageFormTest, LongTextsWrapInHalfTheScreenWidth) {
  const ScopedScreenWidth screen(800);
  std::string text;
  // 40 times 15 characters make 600, far too many for one line of 400 pixels; the height check
  // below then shows that the text wrapped and was not cut.
  for (int i = 0; i < 40; ++i) text += W("Длинная строка ");
  const auto dialog = BuildMessageDialog(text, MsgDlgType::kError, kMbOK, 0, 0);
  const auto* message = dialog->findChild<QLabel*>(QStringLiteral("Message"));
  EXPECT_LE(message->width(), 400);
  EXPECT_GT(message->height(), 3 * QFontMetrics(dialog->font()).height());
}

TEST_F(MessageFormTest, CaptionsOfTheTypes) {
  struct Case {
    MsgDlgType type;
    const char* title;
    const char* caption;
  };
  // A dialog title is trimmed and put before the type's caption with " - ". A custom dialog
  // ignores it and shows the application's display name, which the test environment sets to
  // "Workstation".
  const Case cases[] = {
      {MsgDlgType::kWarning, "", "ВНИМАНИЕ !"},
      {MsgDlgType::kError, "", "ОШИБКА !!"},
      {MsgDlgType::kInformation, "", "Информация"},
      {MsgDlgType::kConfirmation, "", "Подтвердите .."},
      {MsgDlgType::kWarning, " Station 2 ", "Station 2 - ВНИМАНИЕ !"},
      {MsgDlgType::kCustom, "Station 2", "Workstation"},  // the application's title
  };
  for (const Case& c : cases) {
    // Set in every round, the empty title included, so no case inherits the one before it.
    SetDialogTitle(c.title);
    const auto dialog = BuildMessageDialog("x", c.type, kMbOK, 0, 0);
    EXPECT_EQ(dialog->windowTitle(), Q(c.caption)) << c.caption;
  }
}

TEST_F(MessageFormTest, CaptionsAndButtonsFromTheInterfaceTexts) {
  SetUiText(kUiTextWarning, "Warning");
  SetUiText(kUiTextYes, "Yes");
  // The ampersand marks the keyboard shortcut and stays in what text() returns. Help gets no text
  // here, so its built-in caption must remain.
  SetUiText(kUiTextNo, "&No");
  const auto dialog = BuildMessageDialog("x", MsgDlgType::kWarning, kMbYes | kMbNo | kMbHelp, 0, 0);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Warning"));
  EXPECT_EQ(dialog->Button(kMbYes)->text(), QStringLiteral("Yes"));
  EXPECT_EQ(dialog->Button(kMbNo)->text(), QStringLiteral("&No"));
  EXPECT_EQ(dialog->Button(kMbHelp)->text(), Q("&Справка"));
}

TEST_F(MessageFormTest, EnterAnswersTheDefaultButtonAndEscTheCancelButton) {
  struct Case {
    MsgDlgButtons buttons;
    Qt::Key key;
    int32_t result;
  };
  // Return answers OK, Yes or, among Abort, Retry and Ignore, Retry. Escape prefers Cancel, then
  // takes No, and with OK alone answers OK.
  const Case cases[] = {
      {kMbOK | kMbCancel, Qt::Key_Return, kMrOk},
      {kMbOK | kMbCancel, Qt::Key_Enter, kMrOk},
      {kMbOK | kMbCancel, Qt::Key_Escape, kMrCancel},
      {kMbYes | kMbNo, Qt::Key_Return, kMrYes},
      {kMbYes | kMbNo, Qt::Key_Escape, kMrNo},
      {kMbYes | kMbNo | kMbCancel, Qt::Key_Escape, kMrCancel},
      {kMbOK, Qt::Key_Escape, kMrOk},
      {kMbAbort | kMbRetry | kMbIgnore, Qt::Key_Return, kMrRetry},
  };
  for (const Case& c : cases) {
    // The automatic answer is Ignore, which no row expects, so a dialog closed by its countdown
    // could not pass for one answered by the key.
    const int32_t result =
        Ask({"?", MsgDlgType::kWarning, c.buttons, 10, kMrIgnore}, [&c](TMessageForm* dialog) {
          // The key goes to the widget holding the focus, as a real one would, and to the dialog
          // itself when nothing has it.
          QWidget* focus = QApplication::focusWidget();
          QTest::keyClick(focus != nullptr ? focus : dialog, c.key);
        });
    EXPECT_EQ(result, c.result) << c.buttons << " key " << c.key;
  }
}

TEST_F(MessageFormTest, ClickingAButtonAnswersItsResult) {
  const int32_t result =
      Ask({"?", MsgDlgType::kConfirmation, kMbYes | kMbNo | kMbAll, 0, 0},
          [](TMessageForm* dialog) { QTest::mouseClick(dialog->Button(kMbAll), Qt::LeftButton); });
  EXPECT_EQ(result, kMrAll);
}

TEST_F(MessageFormTest, UnansweredTheCountdownClosesWithTheAutomaticAnswer) {
  bool openAfterNineSeconds = false;
  int32_t leftAfterNineSeconds = -1;
  const int32_t result =
      Ask({W("Архивировать бланк?"), MsgDlgType::kWarning, kMbOK | kMbCancel, 10, kMrCancel},
          [&](TMessageForm* dialog) {
            // One millisecond short of ten seconds, nine ticks have passed and 10 - 9 = 1 is left.
            // The state is read before the last millisecond, since that one closes the dialog.
            timers_.Advance(9999);
            openAfterNineSeconds = dialog->isVisible();
            leftAfterNineSeconds = dialog->Countdown();
            timers_.Advance(1);
          });
  EXPECT_TRUE(openAfterNineSeconds);
  EXPECT_EQ(leftAfterNineSeconds, 1);
  EXPECT_EQ(result, kMrCancel);
  EXPECT_EQ(timers_.Running(), 0u) << "the timer goes with the dialog";
}

TEST_F(MessageFormTest, TheCountdownStartsWhenTheDialogIsBuilt) {
  auto dialog = BuildMessageDialog("?", MsgDlgType::kWarning, kMbYes | kMbNo, 3, kMrNo);
  timers_.Advance(2000);
  EXPECT_EQ(dialog->Countdown(), 1);
  // Called directly, the tick takes the countdown from 1 to 0 and sets the result, although the
  // dialog was never shown and no modal loop runs.
  dialog->TimerTick();
  EXPECT_EQ(dialog->result(), kMrNo);
  dialog->TimerTick();
  EXPECT_EQ(dialog->Countdown(), 0) << "never below 0";
}

TEST_F(MessageFormTest, WithoutAnAutomaticAnswerOnlyTheOperatorCloses) {
  struct Case {
    int32_t countdown;
    uint16_t timeoutResult;
  };
  // Three ways to have no automatic answer: a zero countdown, a negative one, and a running
  // countdown whose result is kMrNone.
  const Case cases[] = {{0, kMrOk}, {-1, kMrOk}, {2, kMrNone}};
  for (const Case& c : cases) {
    bool stillOpen = false;
    const int32_t result =
        Ask({"?", MsgDlgType::kInformation, 0, c.countdown, c.timeoutResult},
            [&](TMessageForm* dialog) {
              // A minute is well past the two seconds of the last case, so an expiring countdown
              // would show.
              timers_.Advance(60000);
              stillOpen = dialog->isVisible();
              QTest::keyClick(dialog, Qt::Key_Escape);  // no cancel button: nothing
              stillOpen = stillOpen && dialog->isVisible();
              // Ends the modal loop, which neither the time nor Escape could do here; the result
              // is then Cancel although the dialog has no such button.
              dialog->close();  // the window's own close command
            });
    EXPECT_TRUE(stillOpen) << c.countdown << " " << c.timeoutResult;
    EXPECT_EQ(result, kMrCancel);
  }
}

TEST_F(MessageFormTest, HelpKeepsTheDialogOpen) {
  bool openAfterHelp = false;
  const int32_t result =
      Ask({"?", MsgDlgType::kInformation, kMbOK | kMbHelp, 0, 0}, [&](TMessageForm* dialog) {
        QTest::mouseClick(dialog->Button(kMbHelp), Qt::LeftButton);
        openAfterHelp = dialog->isVisible();
        // Help leaves the modal loop running, so another button has to end it.
        QTest::mouseClick(dialog->Button(kMbOK), Qt::LeftButton);
      });
  EXPECT_TRUE(openAfterHelp);
  EXPECT_EQ(result, kMrOk);
}

TEST_F(MessageFormTest, MessageDialogGoesThroughTheInstalledWindow) {
  // Makes the real window the one that answers MessageDialog. The expected OK differs from the
  // automatic Cancel, so it can only come from the key press.
  const ScopedMessageDialogAnswerer window(&ShowMessageDialog);
  QTimer::singleShot(0, [] {
    if (TMessageForm* dialog = OpenDialog()) QTest::keyClick(dialog, Qt::Key_Return);
  });
  EXPECT_EQ(
      MessageDialog(W("Отложить заказ?"), MsgDlgType::kWarning, kMbOK | kMbCancel, 10, kMrCancel),
      kMrOk);
}

}  // namespace
}  // namespace pt
