// The module's message dialog: the headless answer, installing answerers, and the button and
// caption tables the dialog window is built from.
#include "support/message_dialog.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "support/cp1251.h"
#include "support/ui_texts.h"

namespace pt {
namespace {

// Captions and questions are Windows-1251 bytes, so Cyrillic literals are converted before they
// are compared or passed on.
std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

// What an answerer was asked, copied out of the request.
struct Asked {
  // An own copy, because the recorded question is checked after the dialog call has returned.
  std::string text;
  MsgDlgType type;
  MsgDlgButtons buttons;
  int32_t countdown;
  uint16_t timeoutResult;
};

// The timeout result is given only when the countdown is above zero and that result is not
// kMrNone; otherwise the answer is kMrCancel. So {Yes|No, 1, kMrYes} gives kMrYes, and the same
// buttons with countdown 0 give kMrCancel. The buttons themselves do not change the answer.
TEST(MessageDialog, HeadlessGivesTheAutomaticAnswerAtOnce) {
  struct Case {
    MsgDlgButtons buttons;
    int32_t countdown;
    uint16_t timeoutResult;
    int32_t result;
  };
  const Case cases[] = {
      {kMbOK | kMbCancel, 10, kMrCancel, kMrCancel},  // archive, annul, postpone, duplicate
      {kMbYes | kMbNo, 10000, kMrNo, kMrNo},          // duplicating a blank that holds money
      {kMbYes | kMbNo, 1, kMrYes, kMrYes},
      {kMbOK, 5, kMrOk, kMrOk},
      {0, 3, kMrIgnore, kMrIgnore},  // no buttons: only the countdown closes it
      // No automatic answer: closed as by the window's own close command.
      {kMbYes | kMbNo, 0, kMrYes, kMrCancel},
      {kMbYes | kMbNo, -5, kMrYes, kMrCancel},
      {kMbOK | kMbCancel, 10, kMrNone, kMrCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buttons << " " << c.countdown << " " << c.timeoutResult);
    EXPECT_EQ(
        HeadlessMessageDialog({"?", MsgDlgType::kWarning, c.buttons, c.countdown, c.timeoutResult}),
        c.result);
    // The same row goes through the public call as well, which relies on earlier tests having left
    // no answerer installed.
    EXPECT_EQ(MessageDialog("?", MsgDlgType::kWarning, c.buttons, c.countdown, c.timeoutResult),
              c.result)
        << "no answerer installed: the headless one";
  }
}

TEST(MessageDialog, InstalledAnswererIsAskedAndAnswers) {
  const std::string question =
      W("После дублирования текущий\r\n бланк будет архивирован! \r\n        Продолжить?");
  std::vector<Asked> asked;
  {
    // The list is captured by reference and declared outside the scope, so the records outlive the
    // answerer.
    ScopedMessageDialogAnswerer operatorSaysYes([&asked](const MessageDialogRequest& r) {
      asked.push_back({std::string(r.text), r.type, r.buttons, r.countdown, r.timeoutResult});
      return kMrYes;
    });
    // The installed answer wins over the timeout result: kMrYes comes back although the countdown
    // would have given kMrNo.
    EXPECT_EQ(MessageDialog(question, MsgDlgType::kWarning, kMbYes | kMbNo, 10000, kMrNo), kMrYes);
    EXPECT_EQ(MessageDialog("", MsgDlgType::kCustom, 0, 0, 0), kMrYes);
  }
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].text, question);
  EXPECT_EQ(asked[0].type, MsgDlgType::kWarning);
  EXPECT_EQ(asked[0].buttons, kMbYes | kMbNo);
  EXPECT_EQ(asked[0].countdown, 10000);
  EXPECT_EQ(asked[0].timeoutResult, kMrNo);
  EXPECT_EQ(asked[1].type, MsgDlgType::kCustom);

  EXPECT_EQ(MessageDialog(question, MsgDlgType::kWarning, kMbYes | kMbNo, 10000, kMrNo), kMrNo)
      << "the scope ended: headless again";
  // The count is unchanged, so the call after the scope did not reach the old answerer.
  EXPECT_EQ(asked.size(), 2u);
}

TEST(MessageDialog, ScopesNestAndRestoreTheOuterAnswerer) {
  ScopedMessageDialogAnswerer outer([](const MessageDialogRequest&) { return kMrRetry; });
  {
    ScopedMessageDialogAnswerer inner([](const MessageDialogRequest&) { return kMrAbort; });
    EXPECT_EQ(MessageDialog("x", MsgDlgType::kError, kMbAbort | kMbRetry, 0, 0), kMrAbort);
  }
  // The end of the inner scope must bring back the outer answerer and not the headless one, which
  // would give kMrCancel here.
  EXPECT_EQ(MessageDialog("x", MsgDlgType::kError, kMbAbort | kMbRetry, 0, 0), kMrRetry);
}

TEST(MessageDialog, SetAnswererGivesBackThePreviousOne) {
  MessageDialogAnswerer before =
      SetMessageDialogAnswerer([](const MessageDialogRequest&) { return kMrAll; });
  EXPECT_FALSE(before) << "none installed: headless";
  EXPECT_EQ(MessageDialog("x", MsgDlgType::kInformation, kMbAll, 0, 0), kMrAll);
  // Installing an empty answerer removes the current one and hands it back, still callable, as the
  // next lines show.
  MessageDialogAnswerer mine = SetMessageDialogAnswerer({});
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine({}), kMrAll);
  EXPECT_EQ(MessageDialog("x", MsgDlgType::kInformation, kMbOK, 10, kMrOk), kMrOk)
      << "an empty answerer puts the headless one back";
}

TEST(MessageDialog, AnswererErrorReachesTheCaller) {
  ScopedMessageDialogAnswerer failing(
      [](const MessageDialogRequest&) -> int32_t { throw std::runtime_error("no window"); });
  EXPECT_THROW(MessageDialog("x", MsgDlgType::kWarning, kMbOK, 10, kMrOk), std::runtime_error);
  // An exception must not uninstall the answerer: the headless one would return kMrOk here and not
  // throw.
  EXPECT_THROW(MessageDialog("x", MsgDlgType::kWarning, kMbOK, 10, kMrOk), std::runtime_error)
      << "still installed";
}

TEST(MessageDialog, AnswererMayReplaceItselfWhileAnswering) {
  int calls = 0;
  ScopedMessageDialogAnswerer scope([&calls](const MessageDialogRequest&) {
    ++calls;
    // Installs the headless answerer from inside its own call; the running one must survive.
    SetMessageDialogAnswerer({});
    // This reads the captured reference after the answerer has been replaced, so the dialog has to
    // keep the running function alive until it returns.
    return calls == 1 ? kMrIgnore : kMrAbort;
  });
  EXPECT_EQ(MessageDialog("x", MsgDlgType::kWarning, kMbIgnore, 0, 0), kMrIgnore);
  // The headless answerer is in place by now, and with a countdown of 0 it gives kMrCancel. The
  // counter therefore stays at 1.
  EXPECT_EQ(MessageDialog("x", MsgDlgType::kWarning, kMbIgnore, 0, 0), kMrCancel);
  EXPECT_EQ(calls, 1);
}

TEST(MessageDialogButtons, NamesCaptionsAndResultsInBitOrder) {
  struct Row {
    MsgDlgButtons bit;
    const char* name;
    std::string caption;
    int32_t result;
  };
  // The results do not follow the bit order: OK is bit 2 but gives 1, while Yes is bit 0 and gives
  // 6. Help has result 0.
  const Row rows[] = {
      {1 << 0, "Yes", W("Да"), 6},
      {1 << 1, "No", W("Нет"), 7},
      {1 << 2, "OK", "OK", 1},
      {1 << 3, "Cancel", W("Отмена"), 2},
      {1 << 4, "Abort", W("Прервать"), 3},
      {1 << 5, "Retry", W("Повтор"), 4},
      {1 << 6, "Ignore", W("Пропустить"), 5},
      {1 << 7, "All", W("Все"), 8},
      {1 << 8, "NoToAll", W("Нет для всех"), 9},
      {1 << 9, "YesToAll", W("Да для всех"), 10},
      {1 << 10, "Help", W("&Справка"), 0},
  };
  const auto buttons = MessageDialogButtons();
  // The rows are read by the button's index, so a table of another length must stop the test
  // first.
  ASSERT_EQ(buttons.size(), std::size(rows));
  for (size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    EXPECT_EQ(buttons[i].bit, rows[i].bit);
    EXPECT_EQ(buttons[i].name, rows[i].name);
    EXPECT_EQ(MessageDialogButtonCaption(buttons[i].bit), rows[i].caption);
    EXPECT_EQ(buttons[i].result, rows[i].result);
  }
}

TEST(MessageDialogButtons, CaptionsComeFromTheInterfaceTextsAtEachCall) {
  // These texts are shared by the whole process, so they have to be reset before the test ends or
  // later caption tests would see them.
  SetUiText(kUiTextCancel, "Cancel");
  SetUiText(kUiTextWarning, "Warning");
  SetUiText(kUiTextConfirmation, "Please confirm");
  EXPECT_EQ(MessageDialogButtonCaption(kMbCancel), "Cancel");
  EXPECT_EQ(MessageDialogButtonCaption(kMbOK), "OK");
  EXPECT_EQ(MessageDialogCaption(MsgDlgType::kWarning, "", "Workstation"), "Warning");
  EXPECT_EQ(MessageDialogCaption(MsgDlgType::kConfirmation, "Station 2", "Workstation"),
            "Station 2 - Please confirm");
  ResetUiTexts();
  // The caption changes back without rebuilding anything, so it has to be looked up at each call
  // and not stored in the button table.
  EXPECT_EQ(MessageDialogButtonCaption(kMbCancel), W("Отмена"));
  EXPECT_EQ(MessageDialogCaption(MsgDlgType::kWarning, "", "Workstation"), W("ВНИМАНИЕ !"));
  EXPECT_EQ(MessageDialogButtonCaption(kMbOK | kMbCancel), "") << "not a single button";
}

TEST(MessageDialogButtons, DefaultAndCancelButtons) {
  struct Case {
    MsgDlgButtons buttons;
    MsgDlgButtons enter;
    MsgDlgButtons esc;
  };
  // Enter takes Yes, OK or Retry, whichever the set holds. Esc prefers Cancel, then No, then a
  // lone OK: Yes|No|Cancel gives Cancel, and Yes|No gives No. A result of 0 means the key has no
  // button, as Esc has none for Abort|Retry|Ignore.
  const Case cases[] = {
      {kMbOK | kMbCancel, kMbOK, kMbCancel},
      {kMbYes | kMbNo, kMbYes, kMbNo},
      {kMbYes | kMbNo | kMbCancel, kMbYes, kMbCancel},
      {kMbOK, kMbOK, kMbOK},
      {kMbAbort | kMbRetry | kMbIgnore, kMbRetry, 0},
      {kMbAll | kMbHelp, 0, 0},
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DefaultButton(c.buttons), c.enter) << c.buttons;
    EXPECT_EQ(CancelButton(c.buttons), c.esc) << c.buttons;
  }
}

TEST(MessageDialogCaption, TypeCaptionAfterTheDialogTitle) {
  struct Case {
    MsgDlgType type;
    const char* title;
    std::string caption;
  };
  // The title is trimmed and joined with " - ", so "  Station 2 " gives "Station 2 - " and then
  // the type's caption. Custom and unknown types ignore the title and take the third argument.
  const Case cases[] = {
      {MsgDlgType::kWarning, "", W("ВНИМАНИЕ !")},
      {MsgDlgType::kError, "", W("ОШИБКА !!")},
      {MsgDlgType::kInformation, "", W("Информация")},
      {MsgDlgType::kConfirmation, "", W("Подтвердите ..")},
      {MsgDlgType::kWarning, "  Station 2 ", W("Station 2 - ВНИМАНИЕ !")},
      {MsgDlgType::kWarning, "   ", W("ВНИМАНИЕ !")},  // a blank title counts as none
      {MsgDlgType::kCustom, "Station 2", "Workstation"},
      {static_cast<MsgDlgType>(9), "Station 2", "Workstation"},  // unknown: as custom
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessageDialogCaption(c.type, c.title, "Workstation"), c.caption)
        << static_cast<int>(c.type) << " [" << c.title << "]";
  }
}

}  // namespace
}  // namespace pt
