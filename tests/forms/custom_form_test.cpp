// The base editing form as an operator meets it: exit handlers per departure, the dialog keys,
// Alt accelerators, the blank menu's shortcuts, keys offered to the host, the read-only display
// of a saved blank, the history page, the window's look and its page message.
#include "forms/custom_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "blank/blank_test_support.h"
#include "fixtures/fake_host.h"
#include "incoming/incoming_mtf.h"
#include "support/clock.h"
#include "support/cp1251.h"
#include "support/message_dialog.h"
#include "support/ui_texts.h"
#include "ui/host_window.h"
#include "ui/qt_text.h"
#include "ui/screen.h"
#include "ui/window_messages.h"

namespace pt {
namespace {

using test::At;
using test::W;

// Drives TfmCustomMTF with Qt key, mouse and window activation events and checks the focus, the
// pages, the bound blank and the requests a FakeHost has recorded. Most tests run on the BaseForm
// fixture, whose FieldsForm adds edits with exit handlers to the main page and whose blank counts
// archiving. They call ShowBound first: it binds a blank, activates the window, focuses edA and
// clears the exit list, so later entries belong to the test's own actions. Questions are answered
// by a ScopedMessageDialogAnswerer, which has to be alive when the command runs. The remaining
// tests build a plain TfmCustomMTF of their own.
QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Always allows archiving and only counts it, so a test can tell a command that ran from one that
// merely asked its question.
class CheckedBlank : public test::ProbeBlank {
 public:
  using ProbeBlank::ProbeBlank;
  bool CanArchivate() override { return true; }
  bool Archivate(uint8_t) override {
    ++archived;
    return true;
  }
  int archived = 0;
};

// The fixture casts what this factory returns to CheckedBlank, so Create must keep producing that
// type.
class CheckedClass : public test::ProbeClass {
 public:
  std::shared_ptr<tRMTBlank> Create(uint32_t hostHandle, uint32_t sessionHandle,
                                    int64_t dbKey) const override {
    return std::make_shared<CheckedBlank>(*this, hostHandle, sessionHandle, dbKey);
  }
};

// The base form with three fields on the main page, a label for each of the first two, a label
// without a field and a button.
class FieldsForm : public TfmCustomMTF {
 public:
  explicit FieldsForm(const tBlankClass* blankClass) : TfmCustomMTF(blankClass) {
    auto* layout = new QVBoxLayout(tsMainFields);
    // Created before btnZ with the same accelerator letter, so a search through the page's
    // children meets the label first. Moving it behind the button would break the accelerator
    // test.
    lblNone = new QLabel(U("&Zulu"), tsMainFields);
    lblA = new QLabel(U("&Alpha"), tsMainFields);
    edA = Edit("edA");
    lblB = new QLabel(U("&Bravo"), tsMainFields);
    edB = Edit("edB");
    edC = Edit("edC");
    btnZ = new QPushButton(U("&Zoo"), tsMainFields);
    // The button stays out of the focus chain, so Tab goes edA, edB, edC and a click on it leaves
    // the focus alone.
    btnZ->setFocusPolicy(Qt::NoFocus);
    lblA->setBuddy(edA);
    lblB->setBuddy(edB);
    for (QWidget* w : std::initializer_list<QWidget*>{lblNone, lblA, edA, lblB, edB, edC, btnZ}) {
      layout->addWidget(w);
    }
    QObject::connect(btnZ, &QPushButton::clicked, [this] { ++zooClicks; });
    for (QLineEdit* ed : {edA, edB, edC}) {
      // The handler notes which field was left and why, for example "edA:0". Pointing next at the
      // field itself asks the form to stay there, which happens only while stayIn names that
      // field.
      RegisterExitHandler(ed, [this](QWidget* control, int reason, QWidget*& next) {
        exits.push_back(control->objectName().toStdString() + ":" + std::to_string(reason));
        if (control == stayIn) next = control;
      });
    }
  }
  QLineEdit* Edit(const char* name) {
    auto* ed = new QLineEdit(tsMainFields);
    ed->setObjectName(QString::fromLatin1(name));
    return ed;
  }

  QLabel* lblNone;
  QLabel* lblA;
  QLabel* lblB;
  QLineEdit* edA;
  QLineEdit* edB;
  QLineEdit* edC;
  QPushButton* btnZ;
  QWidget* stayIn = nullptr;
  int zooClicks = 0;
  std::vector<std::string> exits;
};

class BaseForm : public ::testing::Test {
 protected:
  void SetUp() override {
    blankPtr_ = CreateBlank(kStatusInService);
    blank_ = static_cast<CheckedBlank*>(blankPtr_.get());
    form_ = std::make_unique<FieldsForm>(&class_);
  }
  // The form goes first, while the blank, the blank class and the host it works with still exist.
  void TearDown() override { form_.reset(); }

  std::shared_ptr<tRMTBlank> CreateBlank(int32_t status) {
    auto blank = class_.Create(0x100, 0, -1);
    // The status is set directly on the blank, without any command or request, before a form sees
    // it.
    blank->FStatus = status;
    return blank;
  }

  // Binds the blank and gives the form the keyboard (in the first field when it is usable).
  void ShowBound(tRMTBlank* blank = nullptr) {
    form_->SetBlank(blank != nullptr ? blank : blank_);
    ASSERT_TRUE(form_->isVisible());
    QApplication::setActiveWindow(form_.get());
    // A blank with a final status disables the main page, and a disabled edit cannot take the
    // focus.
    if (form_->edA->isEnabled()) {
      form_->edA->setFocus();
      QApplication::processEvents();
      ASSERT_EQ(QApplication::focusWidget(), form_->edA);
    }
    // Drops whatever the binding and focusing recorded, so tests can compare the whole list.
    form_->exits.clear();
  }

  fake::FakeHost host_;
  CheckedClass class_;
  std::shared_ptr<tRMTBlank> blankPtr_;
  CheckedBlank* blank_ = nullptr;
  std::unique_ptr<FieldsForm> form_;
};

// Leaving by Tab or Shift+Tab gives reason 0, leaving by mouse gives 1. Comparing the complete
// list also catches a handler that runs twice for one departure.
TEST_F(BaseForm, EveryDepartureRunsTheExitHandlerOnceWithItsReason) {
  ShowBound();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form_->edB);
  QTest::mouseClick(form_->edC, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), form_->edC);
  QTest::keyClick(form_->edC, Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), form_->edB);
  EXPECT_EQ(form_->exits, (std::vector<std::string>{"edA:0", "edB:1", "edC:0"}));
}

// The handler runs for both keys, hence two "edA:0" entries, but only Enter follows its choice of
// the next control. Return and the keypad's Enter are both used and should act alike.
TEST_F(BaseForm, EnterStaysWhereTheHandlerAsksTabMovesOn) {
  ShowBound();
  form_->stayIn = form_->edA;
  QTest::keyClick(form_->edA, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), form_->edA) << "Enter honours the handler's choice";
  QTest::keyClick(form_->edA, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), form_->edB) << "Tab discards it";
  form_->stayIn = nullptr;
  QTest::keyClick(form_->edB, Qt::Key_Enter);
  EXPECT_EQ(QApplication::focusWidget(), form_->edC) << "Enter with no choice moves on";
  EXPECT_EQ(form_->exits, (std::vector<std::string>{"edA:0", "edA:0", "edB:0"}));
}

TEST_F(BaseForm, AltAcceleratorsAreSearchedDepthFirstAndEndAtTheFirstMatch) {
  ShowBound();
  // The label passes the focus to its buddy, edB, and edA's exit handler runs with reason 0 as it
  // does for Tab.
  QTest::keyClick(form_->edA, Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), form_->edB);
  EXPECT_EQ(form_->exits, (std::vector<std::string>{"edA:0"}));
  // The label without a field matches first: nothing happens, the button is not reached.
  QTest::keyClick(form_->edB, Qt::Key_Z, Qt::AltModifier);
  EXPECT_EQ(form_->zooClicks, 0);
  EXPECT_EQ(QApplication::focusWidget(), form_->edB);
  // Without the ampersand the label has no accelerator, so the same key now gets as far as the
  // button.
  form_->lblNone->setText(U("Zulu"));
  QTest::keyClick(form_->edB, Qt::Key_Z, Qt::AltModifier);
  EXPECT_EQ(form_->zooClicks, 1) << "once the label no longer matches, the button does";
}

TEST_F(BaseForm, MenuShortcutsActOnlyWhileTheItemsAreEnabled) {
  std::vector<std::string> questions;
  // Confirms each question with OK and keeps its text, so no real dialog waits for input.
  ScopedMessageDialogAnswerer answer([&](const MessageDialogRequest& r) {
    questions.emplace_back(r.text);
    return kMrOk;
  });
  ShowBound();
  QTest::keyClick(form_->edA, Qt::Key_End);
  EXPECT_EQ(questions, (std::vector<std::string>{W("Архивировать бланк?")}));
  EXPECT_EQ(blank_->archived, 1);
  EXPECT_EQ(form_->edA->cursorPosition(), 0) << "the shortcut took the key before the edit";
  blank_->FStatus = kStatusArchived;
  // Writing FStatus does not by itself refresh the form; this call brings the menu items into line
  // with the new status.
  form_->UpdateControlStates();
  EXPECT_FALSE(form_->miArchivate->isEnabled());
  EXPECT_FALSE(form_->miArchivate->isVisible());
  form_->edA->setText(QStringLiteral("12"));
  form_->edA->setCursorPosition(0);
  // The item is disabled now, so End must neither ask again nor archive again: both counts stay at
  // 1.
  QTest::keyClick(form_->edA, Qt::Key_End);
  EXPECT_EQ(blank_->archived, 1);
  EXPECT_EQ(questions.size(), 1u);
}

TEST_F(BaseForm, AnFKeyTheHostLeavesIsOfferedTwice) {
  ShowBound();
  // Collects the shift state of each offer made for one key code, so the length of the result is
  // the number of times the host was asked.
  auto offersOf = [this](uint16_t key) {
    std::vector<int32_t> shiftStates;
    for (const auto& offer : host_.With(PT_REQ_KEY)) {
      if (LoadU16(offer.record.data() + PT_R_KEY_CODE) == key) {
        shiftStates.push_back(LoadI32(offer.record.data() + PT_R_KEY_SHIFT));
      }
    }
    return shiftStates;
  };
  // Forgets the requests made while the form was being shown.
  host_.requests.clear();
  QTest::keyClick(form_->edA, Qt::Key_F5, Qt::ShiftModifier);
  EXPECT_EQ(offersOf(0x74), (std::vector<int32_t>{1, 1})) << "as an F-key, then as any key";
  // Handled by the host the first time: offered once.
  host_.On(PT_REQ_KEY, [](uint32_t, uint8_t* r) {
    r[PT_R_KEY_HANDLED] = 1;
    return 1;
  });
  host_.requests.clear();
  QTest::keyClick(form_->edA, Qt::Key_F6);
  EXPECT_EQ(offersOf(0x75), (std::vector<int32_t>{0}));
}

// The keypad's operators and digits, '-', '/', Print Screen and Scroll Lock reach the host with
// their codes, as every key that has one does.
TEST_F(BaseForm, KeysOfTheKeypadAndTheOperatorsAreOfferedWithTheirCodes) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    uint16_t vk;
  };
  // The expected values are Windows virtual-key codes. The keypad modifier decides between two
  // codes for the same character: minus is 0x6D on the keypad and 0xBD on the main block.
  const Case cases[] = {
      {Qt::Key_Asterisk, Qt::KeypadModifier, 0x6A}, {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
      {Qt::Key_Minus, Qt::KeypadModifier, 0x6D},    {Qt::Key_Slash, Qt::KeypadModifier, 0x6F},
      {Qt::Key_7, Qt::KeypadModifier, 0x67},        {Qt::Key_Period, Qt::KeypadModifier, 0x6E},
      {Qt::Key_Minus, Qt::NoModifier, 0xBD},        {Qt::Key_Slash, Qt::NoModifier, 0xBF},
      {Qt::Key_Print, Qt::NoModifier, 0x2C},        {Qt::Key_ScrollLock, Qt::NoModifier, 0x91},
  };
  ShowBound();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vk);
    host_.requests.clear();
    QTest::keyClick(form_->edA, c.key, c.modifiers);
    const auto offers = host_.With(PT_REQ_KEY);
    // One offer each, unlike a function key the host leaves unhandled.
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(LoadU16(offers[0].record.data() + PT_R_KEY_CODE), c.vk);
  }
}

TEST_F(BaseForm, TheHostMayReplaceAKey) {
  ShowBound();
  // Every letter becomes Tab.
  host_.On(PT_REQ_KEY, [](uint32_t, uint8_t* r) {
    // Only the code for Q is rewritten, to 0x09, the Tab key; other codes go back unchanged. The
    // form must act on the code it reads back from the record: the focus moves on and no letter
    // reaches the edit.
    if (LoadU16(r + PT_R_KEY_CODE) == 'Q') StoreU16(r + PT_R_KEY_CODE, 0x09);
    return 1;
  });
  QTest::keyClick(form_->edA, Qt::Key_Q);
  EXPECT_EQ(QApplication::focusWidget(), form_->edB);
  EXPECT_EQ(form_->edA->text(), QString());
}

// Esc unbinds from both sides: the form has no current blank and the blank no form. The exit
// handler runs twice with reason 1, yet the host is told only once that the form is hidden.
TEST_F(BaseForm, EscLetsTheBlankGoAndTellsTheHost) {
  ShowBound();
  host_.requests.clear();
  QTest::keyClick(form_->edA, Qt::Key_Escape);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(form_->CurrentBlank(), nullptr);
  EXPECT_EQ(blank_->FForm, nullptr);
  EXPECT_EQ(host_.With(PT_REQ_FORM_HIDDEN).size(), 1u);
  EXPECT_EQ(form_->exits, (std::vector<std::string>{"edA:1", "edA:1"}))
      << "the field was saved, a second time by the hide event";
}

TEST_F(BaseForm, ArchivedBlanksShowOnlyTheHistory) {
  // The status has to be final before ShowBound, which then skips focusing the disabled field.
  blank_->FStatus = kStatusAnnulled;
  ShowBound();
  EXPECT_FALSE(form_->tsMainFields->isEnabled());
  EXPECT_FALSE(form_->tsAddFields->isEnabled());
  EXPECT_FALSE(form_->pnlHeader->isEnabled());
  EXPECT_TRUE(form_->tsHistory->isEnabled());
  for (QAction* a : form_->BlankMenu->actions()) EXPECT_FALSE(a->isVisible());
  EXPECT_EQ(form_->lblSource->text(), QString(QChar(0x2716)));
  EXPECT_EQ(form_->lblSource->palette().color(QPalette::WindowText), QColor(Qt::red));
}

// The second and third entries are two seconds apart but on different dates, so a new heading must
// appear between them. The first two share a date and therefore one heading.
TEST_F(BaseForm, HistoryHeadingsOnEachNewDay) {
  blank_->FHistory.Add(W("первая"), At(2026, 8, 15, 9, 5, 7));
  blank_->FHistory.Add(W("вторая"), At(2026, 8, 15, 23, 59, 59));
  blank_->FHistory.Add(W("третья"), At(2026, 8, 16, 0, 0, 1));
  ShowBound();
  const QStringList lines = form_->edHistory->toPlainText().split(QChar('\n'));
  EXPECT_EQ(lines,
            (QStringList{U("15 августа 2026"), U("    09:05:07 первая"), U("    23:59:59 вторая"),
                         U("16 августа 2026"), U("    00:00:01 третья")}));
  QTextBlock heading = form_->edHistory->document()->firstBlock();
  // The format is read from the first piece of text in the block, since bold and colour belong to
  // the characters and not to the block. The next block, an entry, must not inherit the bold.
  const QTextCharFormat format = heading.begin().fragment().charFormat();
  EXPECT_EQ(format.fontWeight(), QFont::Bold);
  EXPECT_EQ(format.foreground().color(), QColor(0x00, 0x00, 0x80));
  const QTextCharFormat entry = heading.next().begin().fragment().charFormat();
  EXPECT_NE(entry.fontWeight(), QFont::Bold);
}

TEST_F(BaseForm, TheHeaderShowsTheOrder) {
  // A detached copy answers from its own fields.
  auto detached = class_.Create(0, 0, -1);
  detached->FOrderNumber = 417;
  detached->FOrderTime = At(2005, 8, 10, 14, 30);
  ShowBound(detached.get());
  EXPECT_EQ(form_->lblNOrder->text(), QStringLiteral("417"));
  // The date is shown day first, and the time without seconds.
  EXPECT_EQ(form_->lblDate->text(), QStringLiteral("10.08.2005 14:30"));
  EXPECT_EQ(form_->lblPaymType->text(), U("Входящий"));
  EXPECT_EQ(form_->windowTitle(), U("Входящий"));
}

TEST_F(BaseForm, TheLookIsALightYellowPanelWithADropShadow) {
  ShowBound();
  const QImage image = form_->grab().toImage();
  EXPECT_EQ(QColor(image.pixel(form_->MainPanel->geometry().center())), QColor(0xFF, 0xFF, 0xE0));
  const int w = form_->width();
  const int h = form_->height();
  // The mask cuts the window to the panel plus its shadow, so the top right and bottom left
  // corners lie outside it while the bottom right corner belongs to it.
  const QRegion shape = form_->mask();
  EXPECT_FALSE(shape.contains(QPoint(w - 1, 2))) << "the right strip starts below the top";
  EXPECT_FALSE(shape.contains(QPoint(2, h - 1))) << "the bottom strip starts right of the left";
  EXPECT_TRUE(shape.contains(QPoint(w - 1, h - 1)));
  // Three pixels in from the right and bottom edges, half way along, the image must show the black
  // shadow strips.
  EXPECT_EQ(QColor(image.pixel(w - 3, h / 2)), QColor(Qt::black));
  EXPECT_EQ(QColor(image.pixel(w / 2, h - 3)), QColor(Qt::black));
}

// Parameter 0 goes to the next page and 1 to the previous one, over pages 0 to 2. The steps are 0
// to 1, back to 0, round to 2, and forward again to 0.
TEST_F(BaseForm, ThePageMessageWrapsBothWays) {
  ShowBound();
  ASSERT_EQ(form_->CurrentPage(), 0);
  EXPECT_TRUE(form_->WindowMessage(kWmNextPage, 0));
  EXPECT_EQ(form_->CurrentPage(), 1);
  EXPECT_EQ(form_->pcPages->currentIndex(), 1);
  form_->WindowMessage(kWmNextPage, 1);
  form_->WindowMessage(kWmNextPage, 1);
  EXPECT_EQ(form_->CurrentPage(), 2) << "previous from the first is the last";
  EXPECT_TRUE(DeliverWindowMessage(form_->WindowHandle(), kWmNextPage, 0)) << "by window handle";
  EXPECT_EQ(form_->CurrentPage(), 0);
  // A message the form does not know is reported as not handled.
  EXPECT_FALSE(form_->WindowMessage(0x07E9, 0));
}

TEST(BaseFormScreen, NarrowScreensScaleTheForm) {
  fake::FakeHost host;
  test::ProbeClass probe;
  {
    // The screen width is set before the form is constructed, because the size is read straight
    // afterwards, without showing the form. The inner block ends this setting before the next one
    // begins.
    ScopedScreenWidth screen(800);
    TfmCustomMTF form(&probe);
    EXPECT_EQ(form.width(), 343);
  }
  ScopedScreenWidth screen(1280);
  TfmCustomMTF form(&probe);
  EXPECT_EQ(form.width(), 439);
  EXPECT_EQ(form.height(), 522);
}

TEST(BaseFormView, ASavedBlankIsShownReadOnlyAndABadOneRefused) {
  fake::FakeHost host;
  TfmCustomMTF form(&IncomingMTFClass());
  // The source blank only serves to produce a saved state. The form shows its own ViewBlank filled
  // from that text, so the order number and the history must survive the round trip.
  auto source = IncomingMTFClass().Create(0, 0, -1);
  source->FOrderNumber = 77;
  source->FHistory.Add(W("создан"), At(2026, 1, 2, 3, 4, 5));
  const std::string state = source->SaveState();
  form.ShowBlankData(state.data(), static_cast<int32_t>(state.size()));
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.CurrentBlank(), form.ViewBlank());
  EXPECT_EQ(form.lblNOrder->text(), QStringLiteral("77"));
  // The main page and header are locked because the blank is only being viewed; nobody has given
  // it a final status. The history stays usable.
  EXPECT_FALSE(form.tsMainFields->isEnabled());
  EXPECT_FALSE(form.pnlHeader->isEnabled());
  EXPECT_TRUE(form.tsHistory->isEnabled());
  EXPECT_TRUE(form.edHistory->toPlainText().contains(U("создан")));
  // The view-only blank's commands do nothing.
  ScopedMessageDialogAnswerer never([](const MessageDialogRequest&) -> int32_t {
    ADD_FAILURE() << "no question for the view-only blank";
    return kMrCancel;
  });
  form.ArchivateBlank();
  for (const std::string bad : {"2=1\r\n", "1=5\r\nH.Count=1\r\nH.0=H2026139925\r\n"}) {
    // A state that cannot be read throws and also leaves the form hidden. In the first round this
    // takes down the good blank that was still on display.
    EXPECT_ANY_THROW(form.ShowBlankData(bad.data(), static_cast<int32_t>(bad.size()))) << bad;
    EXPECT_FALSE(form.isVisible()) << bad;
  }
}

}  // namespace
}  // namespace pt

namespace pt {
namespace {

TEST_F(BaseForm, AnotherWindowTakingOverLetsTheBlankGoButTheModulesDialogsDoNot) {
  ShowBound();
  ASSERT_TRUE(form_->isActiveWindow());
  // A modal window of the module (a question, the list chooser) keeps the blank bound.
  QDialog question;
  bool boundMeanwhile = false;
  // exec blocks until the dialog closes, so the check is queued to run inside its event loop. The
  // result is stored there because it concerns the time while the dialog is open, and accept then
  // ends the loop.
  QTimer::singleShot(0, &question, [&] {
    QApplication::setActiveWindow(&question);
    boundMeanwhile = form_->CurrentBlank() == blank_ && form_->isVisible();
    question.accept();
  });
  question.exec();
  EXPECT_TRUE(boundMeanwhile);
  EXPECT_EQ(form_->CurrentBlank(), blank_);
  // A window of the host's (a Qt host's windows share the application): the form stays with
  // its blank while the operator works there.
  QApplication::setActiveWindow(form_.get());
  host_.requests.clear();
  QWidget hosts;
  hosts.show();
  QApplication::setActiveWindow(&hosts);
  EXPECT_EQ(form_->CurrentBlank(), blank_);
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(host_.With(PT_REQ_FORM_HIDDEN).empty());
  // Any other window of the module: the fields are saved and the form lets the blank go.
  QApplication::setActiveWindow(form_.get());
  QWidget other;
  // This call is what sets the window apart from the plain widget above: it now counts as one of
  // the module's own, so activating it makes the form save its fields and hide.
  BelongToHostWindow(&other);
  other.show();
  QApplication::setActiveWindow(&other);
  EXPECT_EQ(form_->CurrentBlank(), nullptr);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_EQ(host_.With(PT_REQ_FORM_HIDDEN).size(), 1u);
}

// The form is bound, loses activation to another window and is bound once more. Clearing the
// requests after that leaves only the final activation to be counted, which must ask the host
// exactly once.
TEST_F(BaseForm, ActivationAsksWhetherTheHostIsBusy) {
  host_.AnswerI32(PT_REQ_IS_HOST_BUSY, PT_R_VALUE, 0);
  form_->SetBlank(blank_);
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  form_->SetBlank(blank_);
  host_.requests.clear();
  QApplication::setActiveWindow(form_.get());
  EXPECT_EQ(host_.With(PT_REQ_IS_HOST_BUSY).size(), 1u);
}

TEST_F(BaseForm, ShowingAnotherBlankPassesThroughTheHiddenState) {
  ShowBound();
  auto second = CreateBlank(kStatusInService);
  host_.requests.clear();
  form_->SetBlank(second.get());
  std::vector<int32_t> notices;
  // Other requests may come in between, so only the shown and hidden notices are kept, in the
  // order they were made.
  for (const auto& r : host_.requests) {
    if (r.code == PT_REQ_FORM_SHOWN || r.code == PT_REQ_FORM_HIDDEN) notices.push_back(r.code);
  }
  EXPECT_EQ(notices, (std::vector<int32_t>{PT_REQ_FORM_HIDDEN, PT_REQ_FORM_SHOWN}));
  EXPECT_EQ(blank_->FForm, nullptr);
  EXPECT_EQ(second->FForm, form_.get());
  EXPECT_EQ(form_->exits, (std::vector<std::string>{"edA:1", "edA:1"}))
      << "the old blank's field is saved, a second time by the hide event";
  // The second blank is a local and dies before TearDown destroys the form, so it is unbound here
  // while both still exist.
  form_->SetBlank(nullptr);
}

}  // namespace
}  // namespace pt

namespace pt {
namespace {

TEST_F(BaseForm, AttachingWithoutACurrentCallTellsTheOperator) {
  ShowBound();
  host_.requests.clear();
  // Ctrl+PageUp is the attach command. With no current call the operator gets a message through
  // the host, and no attach request may follow.
  QTest::keyClick(form_->edA, Qt::Key_PageUp, Qt::ControlModifier);
  const auto shown = host_.With(PT_REQ_BLANK_SHOW_MESSAGE);
  ASSERT_EQ(shown.size(), 1u);
  // The text lies inside the recorded request and is read up to its zero byte.
  const char* text = reinterpret_cast<const char*>(shown[0].record.data() + PT_R_SHOW_MESSAGE_TEXT);
  EXPECT_EQ(std::string(text), W("Не указан вызов для привязки!"));
  EXPECT_TRUE(host_.With(PT_REQ_SESSION_ATTACH_CALL).empty());
}

// The questions and the message come from the interface-text table, so a language file
// translates them.
TEST_F(BaseForm, CommandQuestionsAndTheAttachMessageAreInterfaceTexts) {
  struct Restore {
    // Runs on every way out, including a failed ASSERT, so that the replaced texts do not leak
    // into later tests.
    ~Restore() { ResetUiTexts(); }
  } restore;
  struct Case {
    void (TfmCustomMTF::*command)();
    int entry;
    const char* russian;
  };
  const Case cases[] = {
      {&TfmCustomMTF::ArchivateBlank, kUiTextAskArchivate, "Архивировать бланк?"},
      {&TfmCustomMTF::AnnulateBlank, kUiTextAskAnnulate, "Аннулировать заказ?"},
      {&TfmCustomMTF::PostponeBlank, kUiTextAskPostpone, "Отложить заказ?"},
      {&TfmCustomMTF::DuplicateBlank, kUiTextAskDuplicate, "Создать дубль бланка?"},
  };
  std::vector<std::string> questions;
  ScopedMessageDialogAnswerer answer([&](const MessageDialogRequest& r) {
    questions.emplace_back(r.text);
    // Cancel is the answer throughout: the test is about the wording of the questions, and the
    // same blank serves all the commands.
    return kMrCancel;
  });
  ShowBound();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.russian);
    questions.clear();
    (form_.get()->*c.command)();
    EXPECT_EQ(questions, std::vector<std::string>{W(c.russian)}) << "the default";
    // The entry changes after the form was built and has already asked once. The new wording must
    // appear in the next question, so the text has to be looked up each time.
    SetUiText(c.entry, "Translated?");
    questions.clear();
    (form_.get()->*c.command)();
    EXPECT_EQ(questions, std::vector<std::string>{"Translated?"});
  }
  SetUiText(kUiTextNoCallToAttach, "No call to attach!");
  host_.requests.clear();
  QTest::keyClick(form_->edA, Qt::Key_PageUp, Qt::ControlModifier);
  const auto shown = host_.With(PT_REQ_BLANK_SHOW_MESSAGE);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(
      std::string(reinterpret_cast<const char*>(shown[0].record.data() + PT_R_SHOW_MESSAGE_TEXT)),
      "No call to attach!");
}

TEST_F(BaseForm, AWindowRendersIntoAPngFile) {
  ShowBound();
  const std::string path = ::testing::TempDir() + "form.png";
  ASSERT_TRUE(RenderToPng(form_.get(), path));
  // The image is read back from disk, so its size and the panel's colour are checked on the
  // written file and not on the widget.
  const QImage image(QString::fromStdString(path));
  ASSERT_EQ(image.size(), form_->size());
  EXPECT_EQ(QColor(image.pixel(form_->MainPanel->geometry().center())), QColor(0xFF, 0xFF, 0xE0));
  // A path whose folder does not exist must give false, not an exception.
  EXPECT_FALSE(RenderToPng(form_.get(), "/nonexistent-folder/form.png"));
}

}  // namespace
}  // namespace pt
