// The incoming order's form as an operator meets it, typed at with Qt Test against a fake exchange
// whose directory and tariff subsystem answer the query records: what a blank shows, what the form
// writes back, the enabling rules, the talk line, and field entry with its directory lookups and
// choosers.
#include "forms/incoming_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fixtures/fake_query_host.h"
#include "fixtures/language_folder.h"
#include "incoming/incoming_mtf.h"
#include "module/descriptor.h"
#include "registry/rmt_call.h"
#include "support/clock.h"
#include "support/comma_list.h"
#include "support/cp1251.h"
#include "support/date_time.h"
#include "support/ui_texts.h"
#include "ui/edits.h"
#include "ui/fonts.h"
#include "ui/list_chooser.h"
#include "ui/qt_text.h"
#include "ui/screen.h"

namespace pt {
namespace {

// Arbitrary distinct handles. The fake exchange tells the two calls apart by comparing with
// kCallA, and the print test checks that kBlankHandle is what the request carries.
constexpr uint32_t kBlankHandle = 100, kSession = 7, kCallA = 501, kCallB = 502, kConn = 601;

// The blank's strings and the exchange's records hold Windows-1251 bytes, while the literals here
// are UTF-8. Text compared with or stored into a blank field goes through W, and text for a widget
// goes through U.
std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}
QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}
std::string Utf8(const QString& text) {
  return text.toStdString();
}

// Day, hour, minute and optional second in March 2024, so At(5, 10, 15) is 05.03.2024 10:15. A
// combination that does not encode marks the test failed but does not stop it.
double At(int d, int h, int n, int s = 0) {
  double t = 0;
  EXPECT_TRUE(TryEncodeDateTime({2024, 3, d, h, n, s, 0}, t));
  return t;
}

// Gives null both when no modal window is open and when the open one is of another type, so
// callers must test the result.
TShowListForm* OpenChooser() {
  return qobject_cast<TShowListForm*>(QApplication::activeModalWidget());
}

// What the operator does in a chooser that opens; records what it saw.
struct ChooserVisit {
  // Stays false if the timer found no chooser, which is how the tests prove that none appeared.
  bool opened = false;
  QRect geometry;
  QStringList lines;
  // Starts at -2 because a list without a current row reports -1; the two cases stay
  // distinguishable.
  int initialRow = -2;
};
// Must be called before the key that opens the chooser. A modal chooser keeps that key event from
// returning, so the operator's actions have to run from a timer inside the chooser's own event
// loop. The timer fires once, and it holds the visit by reference, so the visit must outlive it.
void WhenChooserOpens(ChooserVisit& visit, std::function<void(TShowListForm*)> operate) {
  QTimer::singleShot(0, [&visit, operate] {
    TShowListForm* chooser = OpenChooser();
    if (chooser == nullptr) return;
    visit.opened = true;
    visit.geometry = chooser->geometry();
    QListWidget* list = chooser->VisibleList();
    for (int i = 0; i < list->count(); ++i) visit.lines << list->item(i)->text();
    visit.initialRow = list->currentRow();
    operate(chooser);
    // If the actions left the chooser open, it is rejected here. Otherwise its event loop would go
    // on and the test would hang in the key click that opened it.
    if (chooser->isVisible()) chooser->done(QDialog::Rejected);
  });
}
// Types a text key by key; letters outside Latin-1 as keys with only their text.
void TypeText(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() < 0x80) {
      QTest::keyClick(widget, c.toLatin1());
    } else {
      // An unknown key that carries text is enough for an edit to insert the character, and no key
      // code is needed for a Cyrillic letter.
      QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
}
// Keys go to the chooser's visible list rather than to its window, since the list is what handles
// rows and marks.
void Press(TShowListForm* chooser, Qt::Key key) {
  QTest::keyClick(chooser->VisibleList(), key);
}

// A small exchange: a directory of settlements and subscribers, a tariff subsystem with a
// catalogue of services and notes, the calls and the connection of one order.
class IncomingForm : public ::testing::Test {
 protected:
  // The order matters: the blank class is replaced and the exchange is able to answer before the
  // blank and the form are created, so anything they ask while being built meets a prepared
  // answer. The ordered time starts equal to the order time, five minutes before the fake clock.
  void SetUp() override {
    savedClass_ = ModuleDescriptor().BlankClass;
    ModuleDescriptor().BlankClass = &IncomingMTFClass();
    AnswerExchange();
    blank_ = std::make_shared<tIncomingMTF>(kBlankHandle, kSession, MakeDbKey(42, 0));
    blank_->AfterCreate(false);
    blank_->FOrderTime = At(5, 10, 15);
    blank_->FProcTime = At(5, 10, 15);
    form_ = std::make_unique<TfmIncomingMTF>(&IncomingMTFClass());
  }
  // The form goes before the blank because it was bound to it by a plain pointer. The module's
  // blank class is shared by the whole process, so it is put back for the tests that follow.
  void TearDown() override {
    form_.reset();
    blank_.reset();
    ModuleDescriptor().BlankClass = savedClass_;
  }

  // The handlers that capture this read the fixture's fields when a request arrives, not when they
  // are installed. A test can therefore change a field such as connState_ or operatorId_ in
  // mid-course and call UpdateControlStates to see the effect.
  void AnswerExchange() {
    host_.On(PT_REQ_GET_PARAM, [this](uint32_t, uint8_t* r) -> int32_t {
      const int32_t number = LoadI32(r + PT_R_GET_PARAM_NUMBER);
      // A negative operatorId_ makes the request go unanswered, which stands for an exchange with
      // no operator.
      if (number == PT_PARAM_OPERATOR_ID && operatorId_ >= 0) {
        StoreI32(r + PT_R_GET_PARAM_VALUE, operatorId_);
        return 1;
      }
      return 0;  // the access prefix stays "8"
    });
    // A search by code must match the whole code with its prefix: "8812" finds "812". A search by
    // name returns the whole directory whatever text was sent, so the narrowing to names that
    // begin with the typed text is left to the asking side and is exercised by the tests.
    host_.OnQuery(PT_QF_SETTLEMENT, [this](fake::QueryBytes& q, uint8_t*) {
      int32_t n = 0;
      const bool byCode = q.I32(PT_Q_SETTLEMENT_SEARCH_BY) == PT_Q_SETTLEMENT_BY_CODE;
      // Elements have different sizes in the two kinds of search, and the offset of each one is
      // computed from this size. Using the wrong one would shift every element after the first.
      const size_t size = byCode ? PT_Q_SETTLEMENT_EL_FULL_SIZE : PT_Q_SETTLEMENT_EL_SHORT_SIZE;
      const std::string search = q.Text(PT_Q_SETTLEMENT_SEARCH_TEXT, 129);
      for (const auto& [code, names] : settlements_) {
        if (byCode && "8" + code != search) continue;
        const size_t e = PT_Q_SETTLEMENT_ELEMENTS + static_cast<size_t>(n++) * size;
        q.SetText(e + PT_Q_SETTLEMENT_EL_CODE, "8" + code);
        q.SetText(e + PT_Q_SETTLEMENT_EL_NAMES, names);
        // Written just for the full element that a code search returns. The value 17 is what the
        // test of the single settlement expects to find in FSourceDirValue.
        if (byCode) q.SetI32(e + PT_Q_SETTLEMENT_EL_DIR_VALUE, 17);
      }
      q.SetI32(PT_Q_SETTLEMENT_COUNT, n);
      // A code the directory does not know is refused, as the reference host does (or answered
      // without an element, as other hosts do).
      q.Answer(byCode && n == 0 ? unknownCodeStatus_ : 0, 0);
      return true;
    });
    // Matches subscribers by the beginning of the name, so "ИВАНОВ" also finds a name starting
    // "ИВАНОВА". An empty pattern would match everybody.
    host_.Answer(PT_QF_SUBSCRIBER, [this](fake::QueryBytes& q) {
      int32_t n = 0;
      const std::string wanted = q.Text(PT_Q_SUBSCRIBER_PATTERN + PT_Q_SUBSCRIBER_EL_NAME, 101);
      for (const auto& [phone, name] : subscribers_) {
        if (name.compare(0, wanted.size(), wanted) != 0) continue;
        const size_t e =
            PT_Q_SUBSCRIBER_ELEMENTS + static_cast<size_t>(n++) * PT_Q_SUBSCRIBER_EL_SIZE;
        q.SetText(e + PT_Q_SUBSCRIBER_EL_NAME, name);
        q.SetText(e + PT_Q_SUBSCRIBER_EL_PHONE, phone);
        q.SetText(e + PT_Q_SUBSCRIBER_EL_STREET, W("ЛЕНИНА"));
        // The counter was already advanced when the offset was computed, so houses are numbered
        // from 1: the second match lives at "ЛЕНИНА 2".
        q.SetText(e + PT_Q_SUBSCRIBER_EL_HOUSE, std::to_string(n));
      }
      q.SetI32(PT_Q_SUBSCRIBER_COUNT, n);
    });
    // The tariff subsystem: a session, a catalogue, a calling point and prices.
    host_.Answer(PT_QF_OPEN_SESSION, [](fake::QueryBytes&) {});
    // One answer carries services and notes together. The tests expect the S codes in the services
    // chooser and the N codes in the notes chooser, so the separation by number is done by the
    // asking side.
    host_.Answer(PT_QF_SERVICE_LIST, [](fake::QueryBytes& q) {
      const std::pair<uint16_t, const char*> offered[] = {
          {16, "S1"}, {17, "S2"}, {18, "S3"}, {1000, "N1"}, {1001, "N2"}};
      int32_t n = 0;
      for (auto [number, code] : offered) {
        const size_t e =
            PT_Q_SERVICE_LIST_ELEMENTS + static_cast<size_t>(n++) * PT_Q_SERVICE_EL_SIZE;
        // Each element begins with its own size, ahead of the number and the code.
        q.SetI32(e, static_cast<int32_t>(PT_Q_SERVICE_EL_SIZE));
        q.SetU16(e + PT_Q_SERVICE_EL_NUMBER, number);
        q.SetText(e + PT_Q_SERVICE_EL_CODE, code);
      }
      q.SetI32(PT_Q_SERVICE_LIST_COUNT, n);
    });
    host_.Answer(PT_QF_CALLING_POINT,
                 [](fake::QueryBytes& q) { q.SetText(PT_Q_CALLING_POINT_TARIFF_CODE, "495"); });
    host_.Answer(PT_QF_PERMITTED_DURATION,
                 [](fake::QueryBytes& q) { q.SetI32(PT_Q_PERMITTED_DURATION_DURATION, 600); });
    host_.Answer(PT_QF_TALK_COST,
                 [](fake::QueryBytes& q) { q.SetI64(PT_Q_TALK_COST_COST, 20000); });
    // Calls and the connection.
    host_.On(PT_REQ_BLANK_GET_CALL, [this](uint32_t, uint8_t* r) -> int32_t {
      const uint32_t call = r[9] == 'A' ? callA_ : r[9] == 'B' ? callB_ : 0;
      if (call == 0) return 0;
      StoreU32(r + 10, call);
      return 1;
    });
    host_.On(PT_REQ_BLANK_GET_CONNECTION, [this](uint32_t, uint8_t* r) -> int32_t {
      if (connection_ == 0) return 0;
      StoreU32(r + 9, connection_);
      return 1;
    });
    host_.On(PT_REQ_CONN_GET_STATE, [this](uint32_t, uint8_t* r) {
      StoreI32(r + 9, connState_);
      return 1;
    });
    // Any handle other than kCallA counts as party B, so a new call handle added to the fixture
    // needs a case here.
    host_.On(PT_REQ_CALL_GET_PARTY, [](uint32_t h, uint8_t* r) {
      r[9] = h == kCallA ? 'A' : 'B';
      return 1;
    });
    host_.On(PT_REQ_CALL_GET_STATE, [](uint32_t, uint8_t* r) {
      r[9] = 2;
      return 1;
    });
    // Three cases in one field: a negative dialFlag_ refuses the request, as for a call without an
    // address, while 0 and 1 are written as the flag byte of the address entry.
    host_.On(PT_REQ_CALL_GET_DIAL_ADDRESS, [this](uint32_t, uint8_t* r) -> int32_t {
      if (dialFlag_ < 0) return 0;
      r[PT_R_DIAL_ADDRESS_FLAG] = 0;
      r[size_t{PT_R_DIAL_ADDRESS_ENTRY} + PT_DIAL_FLAG_45] = static_cast<uint8_t>(dialFlag_);
      return 1;
    });
    host_.AnswerI32(PT_REQ_CALL_HAS_LINE_DATA, 9, 1);
    // The same moment that SetUp puts into FOrderTime, so the exchange and the blank agree on when
    // the order was made.
    host_.On(PT_REQ_BLANK_GET_ORDER_TIME, [](uint32_t, uint8_t* r) {
      StoreF64(r + PT_R_VALUE, At(5, 10, 15));
      return 1;
    });
    host_.AnswerTrue(PT_REQ_SESSION_LOCK);
    host_.AnswerTrue(PT_REQ_SESSION_UNLOCK);
  }

  // Binds the blank and gives the form the keyboard.
  void Show() {
    // Binding loads the blank into the form and makes the form visible. The window must then be
    // made active, since Qt reports a focus widget just for the active window and the focus checks
    // would otherwise see null.
    form_->SetBlank(blank_.get());
    // A failed assertion in this helper returns from the helper alone; the test that called it
    // goes on.
    ASSERT_TRUE(form_->isVisible());
    QApplication::setActiveWindow(form_.get());
    QApplication::processEvents();
  }
  // The tab reason makes a plain line edit select its whole text, so what is typed next replaces
  // the old content. The events are processed before the check so that the leaving actions of the
  // previous field have run.
  void Focus(QWidget* control) {
    control->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), control);
  }
  // With an empty text this just moves the focus and leaves the content as it was. Several tests
  // use it so before setting the text directly.
  void Type(QWidget* control, const char* utf8) {
    Focus(control);
    TypeText(control, U(utf8));
  }
  // The message texts in the order they were sent, as Windows-1251 bytes. They accumulate over the
  // test unless host_.requests is cleared.
  std::vector<std::string> Messages() {
    std::vector<std::string> texts;
    for (const auto& r : host_.With(PT_REQ_BLANK_SHOW_MESSAGE)) {
      texts.push_back(
          std::string(reinterpret_cast<const char*>(r.record.data()) + PT_R_SHOW_MESSAGE_TEXT));
    }
    return texts;
  }
  // Counts the queries of one kind since the start of the test or the last clearing of the
  // requests.
  size_t Lookups(int32_t function) const { return host_.Sent(function).size(); }

  // Declared first and so destroyed last: the clock, the blank and the form all go while the fake
  // exchange still exists.
  fake::QueryHost host_;
  ScopedFakeClock clock_{At(5, 10, 20)};
  const tBlankClass* savedClass_ = nullptr;
  // Codes are kept without the "8" that the handler puts in front. A value lists the settlements
  // sharing one code, separated by commas: "495" has two and leads to a chooser, "812" has one and
  // is completed at once.
  std::map<std::string, std::string> settlements_ = {
      {"495", W("МОСКВА,МОСКВА-ЦЕНТР")}, {"812", W("ПИТЕР")}, {"8496", W("МОСКВОРЕЦК")}};
  std::vector<std::pair<std::string, std::string>> subscribers_ = {{"1234567", W("ИВАНОВ")}};
  int32_t operatorId_ = -1;
  uint32_t callA_ = 0, callB_ = 0, connection_ = 0;
  int32_t connState_ = 0;
  int dialFlag_ = 0;
  // The status of the answer to an unknown code: 2 refuses the query, 0 accepts it with a count of
  // zero.
  int32_t unknownCodeStatus_ = 2;
  std::shared_ptr<tIncomingMTF> blank_;
  std::unique_ptr<TfmIncomingMTF> form_;
};

// ---- A host that lets the order go in the middle ----

// The enabling rules ask the host about the blank's calls and connection; a host may free the
// order from inside such an answer (here the last owner lets go of it). The form finishes its
// rules on a blank still alive, then the blank goes and the form is left without one.
TEST_F(IncomingForm, TheOrderFreedWhileTheRulesAskAboutItGoesAfterThem) {
  Show();
  bool freed = false;
  // Replaced after Show, since binding the blank runs the rules as well and the order has to
  // survive that.
  host_.On(PT_REQ_BLANK_GET_CONNECTION, [this, &freed](uint32_t, uint8_t*) -> int32_t {
    // The rules may ask about the connection more than once; the fixture's reference is let go on
    // the first question alone.
    if (!freed) {
      freed = true;
      blank_.reset();
    }
    return 0;
  });
  form_->UpdateControlStates();
  EXPECT_TRUE(freed);
  EXPECT_EQ(form_->CurrentBlank(), nullptr);
  EXPECT_FALSE(form_->isVisible());
}

// ---- What a blank shows and what the form writes back ----

TEST_F(IncomingForm, ShowsEveryFieldOfTheBlank) {
  // Category numbers count from zero in the list of names, so 2 is the third name, "Служебный".
  blank_->FCategType = 2;
  blank_->FSourceCode = "495";
  blank_->FSourcePlace = W("МОСКВА");
  // The trailing space is deliberate data: this field must be shown as stored, whereas the spaces
  // around the phones below are trimmed.
  blank_->FSourceOper = W("ПЕТРОВА ");
  blank_->FSourceNOrder = "77";
  blank_->FDestPhones = " 1234567,7654321 ";
  blank_->FDestName = W("ИВАНОВ");
  blank_->FProcTime = At(7, 9, 5);
  blank_->FZakDur = 125;
  blank_->FServNotes = "N1,N2";
  blank_->FServices = "S1";
  blank_->FNotes = W("первая\r\nвторая");
  Show();
  EXPECT_EQ(Utf8(form_->edCategType->text()), "Служебный");
  EXPECT_EQ(Utf8(form_->edSourceCode->text()), "495");
  EXPECT_EQ(Utf8(form_->edSourcePlace->text()), "МОСКВА");
  EXPECT_EQ(Utf8(form_->edSourceOper->text()), "ПЕТРОВА ");
  EXPECT_EQ(Utf8(form_->edSourceNOrder->text()), "77");
  EXPECT_EQ(Utf8(form_->edDestPhones->text()), "1234567,7654321") << "trimmed";
  EXPECT_EQ(Utf8(form_->edDestName->text()), "ИВАНОВ");
  EXPECT_EQ(Utf8(form_->meOrderDate->displayText()), "07.03.2024");
  EXPECT_EQ(Utf8(form_->meOrderTime->displayText()), "09:05");
  // "%4dм.%2dс." of 2 and 5 in a mask with three places for the minutes.
  EXPECT_EQ(Utf8(form_->meZakDur->displayText()), "  2м. 5с.");
  EXPECT_EQ(form_->lbxSLNotes->CommaText(), "N1,N2");
  EXPECT_EQ(form_->lbxServices->CommaText(), "S1");
  EXPECT_EQ(Utf8(form_->mmNotes->toPlainText()), "первая\nвторая");
  EXPECT_EQ(Utf8(form_->lblNOrder->text()), std::to_string(blank_->GetOrderNumber()));
  // Loading must not leave a field marked as edited. The flag stands for operator input, and other
  // tests set it by hand to imitate typing before a field is left.
  for (QLineEdit* edit : form_->findChildren<QLineEdit*>()) {
    EXPECT_FALSE(edit->isModified()) << edit->objectName().toStdString();
  }

  // A duration of -1 means none was ordered, and the mask is then shown with its places empty
  // instead of a zero.
  blank_->FZakDur = -1;
  blank_->FCategType = 5;  // outside the names
  form_->Refresh();
  EXPECT_EQ(Utf8(form_->meZakDur->displayText()), "   м.  с.");
  EXPECT_EQ(form_->edCategType->text(), QString());
}

TEST_F(IncomingForm, SavesTheFieldsStraightIntoTheBlank) {
  blank_->FDestPhones = "111";
  Show();
  // Clears whatever the blank noted so far, so that the check after saving concerns the saving
  // alone.
  blank_->FNewPhones.clear();
  form_->edCategType->setText(U("Государ."));
  form_->edSourceCode->setText(U(" 812 "));
  form_->edDestPhones->setText(U(" 111,222 "));
  form_->meOrderDate->SetMaskText(U("08.03.2024"));
  form_->meOrderTime->SetMaskText(U("23:59"));
  // Twelve minutes and thirty seconds, 12 * 60 + 30 = 750 seconds in the blank.
  form_->meZakDur->SetMaskText(U(" 12м.30с."));
  form_->lbxServices->SetCommaText("S2,S3");
  form_->mmNotes->setPlainText(U("a\nb"));
  form_->SaveToBlank();
  EXPECT_EQ(blank_->FCategType, 3);
  EXPECT_EQ(blank_->FSourceCode, " 812 ") << "the calling point's texts unchanged";
  EXPECT_EQ(blank_->FDestPhones, "111,222");
  EXPECT_EQ(blank_->FNewPhones, "") << "written directly, not through SetDestPhones";
  EXPECT_EQ(blank_->FProcTime, At(8, 23, 59));
  EXPECT_EQ(blank_->FZakDur, 750);
  EXPECT_EQ(blank_->FServices, "S2,S3");
  EXPECT_EQ(blank_->FNotes, "a\r\nb");

  // Texts that do not read: the ordered time stays as it was (never today's in its place).
  form_->meOrderDate->SetMaskText(U("31.02.2024"));
  // The date names a day that February lacks and the time is empty, so neither half gives a usable
  // moment and the 23:59 of 8 March saved before must survive.
  form_->meOrderTime->SetMaskText(U("  :  "));
  form_->edCategType->setText(U("Нет такой"));
  form_->SaveToBlank();
  EXPECT_EQ(blank_->FProcTime, At(8, 23, 59));
  EXPECT_EQ(blank_->FCategType, 3) << "a category not among the names is not written";
}

TEST_F(IncomingForm, SavedDurationRespectsTheTalk) {
  // Without a talk, " 12м.30с." gives 750, a gap inside the minutes does not read and gives -1,
  // and zero stays zero. With 100 seconds already talked, 90 is too short and the old 300 stays;
  // exactly 100 is accepted, as is 120; an unreadable text keeps 300 instead of becoming -1.
  struct Case {
    int32_t talk;
    const char* text;
    int32_t expected;
  } cases[] = {
      {0, " 12м.30с.", 750},   {0, "1 2м.  с.", -1},    {100, "  1м.30с.", 300},
      {100, "  1м.40с.", 100}, {100, "1 2м.  с.", 300}, {100, "  2м. 0с.", 120},
      {0, "  0м. 0с.", 0},
  };
  Show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    blank_->FTalkDuration = c.talk;
    // Set anew for each case, so a result of 300 can come from keeping the old value and not from
    // the case before.
    blank_->FZakDur = 300;
    form_->meZakDur->SetMaskText(U(c.text));
    form_->SaveToBlank();
    EXPECT_EQ(blank_->FZakDur, c.expected);
  }
  // A duration too long for the field's three minute places is kept while the text is as loaded.
  blank_->FTalkDuration = 0;
  // 60000 seconds are 1000 minutes, one digit more than the mask can hold, so reading the shown
  // text back would give another duration.
  blank_->FZakDur = 60000;
  form_->Refresh();
  form_->SaveToBlank();
  EXPECT_EQ(blank_->FZakDur, 60000);
}

TEST_F(IncomingForm, ListsKeepTheirSelectedIndexClampedOnReload) {
  blank_->FServices = "S1,S2,S3";
  Show();
  // Row 2 is the last of three. After the reload with two services it is clamped to row 1, and
  // with an empty list there is no row left, hence -1.
  form_->lbxServices->setCurrentRow(2);
  blank_->FServices = "S1,S2";
  form_->Refresh();
  EXPECT_EQ(form_->lbxServices->currentRow(), 1);
  blank_->FServices = "";
  form_->Refresh();
  EXPECT_EQ(form_->lbxServices->currentRow(), -1);
}

TEST_F(IncomingForm, TalkLine) {
  Show();
  // Interface texts are shared by the whole process, so the old caption is kept and put back. The
  // checks in between are non-fatal, so the restoring line is reached even when one of them fails.
  const std::string savedCaption = UiText(7);
  SetUiText(7, " Talk ");
  blank_->FTalkDuration = 125;
  // The duration is shown as minutes and two-digit seconds: 125 seconds become 2:05, and 65 below
  // become 1:05.
  form_->ShowTalkInfo();
  EXPECT_EQ(Utf8(form_->lblTalkInfo->text()), " Talk    2:05с.") << "interface texts 7 and 8";
  SetUiText(7, savedCaption);
  blank_->FTalkDuration = 65;
  blank_->FTalkTime = At(24, 17, 10);
  form_->ShowTalkInfo();
  EXPECT_EQ(Utf8(form_->lblTalkInfo->text()), "  Разговор    1:05с.");
  EXPECT_EQ(Utf8(form_->lblTalkDate->text()), "24.03.2024 17:10");
  // A duration of zero means no talk took place, and the date line is emptied too although
  // FTalkTime still holds a moment.
  blank_->FTalkDuration = 0;
  form_->ShowTalkInfo();
  EXPECT_TRUE(form_->lblTalkInfo->text().isEmpty());
  EXPECT_TRUE(form_->lblTalkDate->text().isEmpty());
}

// ---- Enabling rules ----

TEST_F(IncomingForm, EnablingRulesFollowTheOrder) {
  blank_->FDestPhones = "1234567";
  blank_->FZakDur = 120;
  callA_ = kCallA;
  // The A call has to be known on both sides: the exchange answers with its handle through callA_,
  // and the blank has the call object attached. Both are done before Show, which already applies
  // the rules.
  blank_->AttachCall(std::static_pointer_cast<tRMTCall>(host_.registry.CallByHandle(kCallA)));
  Show();
  // The four fields of the calling point are compared as one list, because the rules open and
  // close them together.
  auto calling = [this] {
    return std::vector<bool>{form_->edSourceCode->isEnabled(), form_->edSourcePlace->isEnabled(),
                             form_->edSourceOper->isEnabled(), form_->edSourceNOrder->isEnabled()};
  };
  const std::vector<bool> all(4, true), none(4, false);
  EXPECT_EQ(calling(), all);
  EXPECT_FALSE(form_->edDestPhones->isReadOnly());
  EXPECT_TRUE(form_->meZakDur->isEnabled()) << "session open, a number, ready to execute";
  EXPECT_TRUE(form_->meOrderDate->isEnabled());
  EXPECT_TRUE(form_->edCategType->isEnabled());

  // The talk began: the calling point is settled and the phones only take appended numbers.
  blank_->FTalkDuration = 5;
  form_->UpdateControlStates();
  EXPECT_EQ(calling(), none);
  EXPECT_TRUE(form_->edDestPhones->isReadOnly());
  // The phones stay enabled so that the caret can enter them, and the gray text is what tells the
  // operator that they are closed.
  EXPECT_EQ(form_->edDestPhones->palette().color(QPalette::Text), QColor(Qt::gray));
  EXPECT_TRUE(form_->edDestName->isEnabled());

  // A connection in state 1: date, time, category and duration are closed too.
  blank_->FTalkDuration = 0;
  // The talk was set back to zero just above, so whatever is closed from here on is closed by the
  // connection.
  connection_ = kConn;
  connState_ = 1;
  form_->UpdateControlStates();
  EXPECT_EQ(calling(), none);
  EXPECT_FALSE(form_->meOrderDate->isEnabled());
  EXPECT_FALSE(form_->meOrderTime->isEnabled());
  EXPECT_FALSE(form_->edCategType->isEnabled());
  EXPECT_FALSE(form_->meZakDur->isEnabled());
  // The same connection in another state opens the duration again, so it is the state and not the
  // mere presence of a connection that closes it.
  connState_ = 2;
  form_->UpdateControlStates();
  EXPECT_TRUE(form_->meZakDur->isEnabled()) << "a connection in another state";

  // The B call: free while its dial address has the flag; not free without an address.
  connection_ = 0;
  callB_ = kCallB;
  // The last pair makes the exchange refuse the address request, and a missing answer must count
  // as not free, the same as a cleared flag.
  for (auto [flag, editable] : {std::pair{1, true}, std::pair{0, false}, std::pair{-1, false}}) {
    dialFlag_ = flag;
    form_->UpdateControlStates();
    EXPECT_EQ(!form_->edDestPhones->isReadOnly(), editable) << "flag " << flag;
  }
  // The B call is removed first, so that the charged sum is the one reason left for closed phones.
  // The calling point stays open, because a charge does not settle it.
  callB_ = 0;
  blank_->FChargedSum = 100;
  form_->UpdateControlStates();
  EXPECT_TRUE(form_->edDestPhones->isReadOnly()) << "money was charged";
  EXPECT_EQ(calling(), all);

  // An archived blank changes nothing beyond the base form's rules.
  blank_->FStatus = kStatusArchived;
  form_->UpdateControlStates();
  EXPECT_FALSE(form_->tsMainFields->isEnabled());
}

TEST_F(IncomingForm, PrintIsThereOnlyWithAnOperatorAndPrintsTheSavedInput) {
  Show();
  form_->UpdateControlStates();
  EXPECT_FALSE(form_->miPrint->isVisible());
  EXPECT_FALSE(form_->miPrint->isEnabled());
  // Nothing tells the form that an operator appeared; the menu item changes when the rules are
  // applied again.
  operatorId_ = 3;
  form_->UpdateControlStates();
  EXPECT_TRUE(form_->miPrint->isVisible());
  EXPECT_TRUE(form_->miPrint->isEnabled());
  form_->mmNotes->setPlainText(U("к печати"));
  // Triggering a disabled action does nothing in Qt, so this step depends on the item having been
  // enabled above.
  form_->miPrint->trigger();
  EXPECT_EQ(blank_->FNotes, W("к печати")) << "saved before printing";
  ASSERT_EQ(host_.With(PT_REQ_PRINT_BLANK).size(), 1u);
  EXPECT_EQ(host_.With(PT_REQ_PRINT_BLANK)[0].handle, kBlankHandle);
}

TEST_F(IncomingForm, FocusFieldTwoIsThePhones) {
  Show();
  // The focus starts on a neighbouring field, so the calls with 1 and 3 can be seen to change
  // nothing and the call with 2 to move it.
  Focus(form_->edDestName);
  form_->FocusField(1);
  form_->FocusField(3);
  EXPECT_EQ(QApplication::focusWidget(), form_->edDestName);
  form_->FocusField(2);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), form_->edDestPhones);
}

TEST_F(IncomingForm, AcceleratorsOfTheCaptions) {
  Show();
  Focus(form_->edSourceCode);
  // Letters are given as UTF-16 characters because AcceleratorKey takes a QChar. Every entry names
  // a different field from the one before it, so a key that did nothing would be noticed.
  const std::pair<char16_t, QWidget*> keys[] = {
      {u'4', form_->edDestPhones}, {u'9', form_->meZakDur},       {u'7', form_->meOrderDate},
      {u'П', form_->edSourceOper}, {u'З', form_->edSourceNOrder}, {u'У', form_->lbxServices},
      {u'О', form_->lbxSLNotes},   {u'К', form_->edCategType},
  };
  // A disabled widget cannot take the focus, so the duration is opened by hand instead of
  // preparing an order for which the rules would open it.
  form_->meZakDur->setEnabled(true);
  for (auto [key, target] : keys) {
    SCOPED_TRACE(target->objectName().toStdString());
    form_->AcceleratorKey(QChar(key));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), target);
  }
  EXPECT_TRUE(form_->AcceleratorKey(QChar(u'1'))) << "taken by its label";
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), form_->edCategType) << "Alt+1 has no field";
  // The same letter leads elsewhere depending on the page shown: on the main page it reached
  // edSourceNOrder, on the additional page it reaches the notes.
  form_->SelectPage(1);
  form_->AcceleratorKey(QChar(u'З'));
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), form_->mmNotes) << "the memo on the additional page";
}

// ---- Creation: translation and fonts ----

TEST_F(IncomingForm, TranslatedFromItsOwnSectionOnly) {
  // The folder must exist before the forms are created, since they are translated while being
  // built. Label17 stands just in the base form's section, while miArchivate stands in both with
  // different texts.
  test::LanguageFolder folder;
  folder.WriteLanguageFile(
      "[Common]\r\nCharSet=0\r\n"
      "[fmCustomMTF]\r\nLabel17.Caption=Nr.\r\nmiArchivate.Caption=Base archive\r\n"
      "[fmIncomingMTF]\r\nmiArchivate.Caption=Archive\r\n");
  TfmIncomingMTF incoming(&IncomingMTFClass());
  EXPECT_EQ(incoming.Label17->text(), U("№")) << "the base form's section is not this form's";
  EXPECT_EQ(incoming.miArchivate->text(), QStringLiteral("Archive"));
  // The base form made from the same blank class shows that the first section is readable, so its
  // absence from the incoming form is not due to a bad file.
  TfmCustomMTF base(&IncomingMTFClass());
  EXPECT_EQ(base.Label17->text(), QStringLiteral("Nr."));
  EXPECT_EQ(base.miArchivate->text(), QStringLiteral("Base archive"));
}

// Off 96 dots per inch the form is as one adjustment over all its components makes it, those the
// incoming form adds to the base form included.
TEST_F(IncomingForm, OffNinetySixDpiEveryComponentIsFontAdjusted) {
  const ScopedScreenWidth wide(1280);  // no scaling
  std::unique_ptr<TfmIncomingMTF> expected;
  {
    // The reference is built at 96 dots per inch and so carries no adjustment. The scope ends
    // before the 72 begins, and the reference is then adjusted once as a whole.
    const ScopedScreenDpi screen(96);
    expected = std::make_unique<TfmIncomingMTF>(&IncomingMTFClass());
  }
  const ScopedScreenDpi screen(72);
  AdjustFormFonts(expected.get(), true);
  // This form adjusts itself while being built at 72. A component adjusted twice, or left out,
  // would differ from the reference.
  const TfmIncomingMTF form(&IncomingMTFClass());
  const QList<QWidget*> want = expected->findChildren<QWidget*>();
  const QList<QWidget*> got = form.findChildren<QWidget*>();
  ASSERT_EQ(got.size(), want.size());
  // Both forms are built by the same code, so their children come in the same order and can be
  // compared by position; the name check guards that assumption.
  for (qsizetype i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(got[i]->objectName().toStdString());
    ASSERT_EQ(got[i]->objectName(), want[i]->objectName());
    EXPECT_EQ(got[i]->font(), want[i]->font());
    EXPECT_NE(got[i]->font().family(), QStringLiteral("MS Sans Serif"));
  }
  // A title the incoming form adds: 11 pixels, 11 points here, made 2 points smaller.
  const QFont title = form.findChild<QLabel*>(QStringLiteral("lblCallingPartyTitle"))->font();
  EXPECT_EQ(title.family(), QStringLiteral("Arial"));
  // At 72 dots per inch a pixel is a point, so 11 pixels give 11 points, and the adjustment takes
  // off 2.
  EXPECT_EQ(title.pointSize(), 9);
}

// ---- Field entry ----

TEST_F(IncomingForm, CodeWithOneSettlementIsCompletedByTab) {
  Show();
  Type(form_->edSourceCode, "812");
  // One settlement has this code, so the place is filled in and stored without a chooser. The
  // exchange is asked for "8812", the typed code behind the access prefix.
  QTest::keyClick(form_->edSourceCode, Qt::Key_Tab);
  EXPECT_EQ(Utf8(form_->edSourcePlace->text()), "ПИТЕР");
  EXPECT_EQ(blank_->FSourceCode, "812");
  EXPECT_EQ(blank_->FSourcePlace, W("ПИТЕР"));
  EXPECT_EQ(blank_->FSourceDirValue, 17);
  EXPECT_EQ(host_.Sent(PT_QF_SETTLEMENT).back().View().Text(PT_Q_SETTLEMENT_SEARCH_TEXT, 17),
            "8812");
  EXPECT_EQ(QApplication::focusWidget(), form_->edSourcePlace);

  // The same code again with the place shown: nothing is looked up.
  const size_t lookups = Lookups(PT_QF_SETTLEMENT);
  form_->edSourceCode->setText(U("812"));
  // Setting a text clears the edited mark, so it is set by hand. The missing lookup is then due to
  // the unchanged code and not to the field looking untouched.
  form_->edSourceCode->setModified(true);
  Focus(form_->edSourceCode);
  QTest::keyClick(form_->edSourceCode, Qt::Key_Tab);
  EXPECT_EQ(Lookups(PT_QF_SETTLEMENT), lookups);
}

TEST_F(IncomingForm, CodeWithTwoSettlementsOpensTheChooserOnlyFromTheKeyboard) {
  Show();
  ChooserVisit visit;
  Type(form_->edSourceCode, "495");
  // The chooser opens on its first line, so one step down and Return take the second settlement.
  WhenChooserOpens(visit, [](TShowListForm* chooser) {
    Press(chooser, Qt::Key_Down);
    Press(chooser, Qt::Key_Return);
  });
  QTest::keyClick(form_->edSourceCode, Qt::Key_Tab);
  ASSERT_TRUE(visit.opened);
  EXPECT_EQ(visit.lines, (QStringList{U("МОСКВА"), U("МОСКВА-ЦЕНТР")}));
  const QPoint below = form_->edSourceCode->mapToGlobal(QPoint(0, form_->edSourceCode->height()));
  EXPECT_EQ(visit.geometry.topLeft(), below) << "just below the code, at its left edge";
  EXPECT_EQ(visit.geometry.width(), form_->edSourceCode->width() + form_->edSourcePlace->width());
  EXPECT_EQ(Utf8(form_->edSourcePlace->text()), "МОСКВА-ЦЕНТР");
  EXPECT_EQ(blank_->FSourcePlace, W("МОСКВА-ЦЕНТР"));

  // Left by a mouse click: no chooser; the code is stored and the place kept.
  ChooserVisit none;
  Type(form_->edSourceCode, "");
  form_->edSourceCode->setText(QString());
  TypeText(form_->edSourceCode, U("495"));
  // The trailing space makes the text differ from the one stored earlier while still naming a code
  // with two settlements, so leaving the field from the keyboard would have a reason to open a
  // chooser.
  form_->edSourceCode->setText(U("495 "));
  form_->edSourceCode->setModified(true);
  blank_->FSourceCode = "1";
  // The timer runs during processEvents below. Had a chooser opened, it would be recorded and
  // closed here instead of blocking the test.
  WhenChooserOpens(none, [](TShowListForm*) {});
  // The reason for the focus change is the point of this part: leaving by mouse stores the input
  // but must not interrupt the operator with a modal window.
  form_->edDestName->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  EXPECT_FALSE(none.opened);
  EXPECT_EQ(blank_->FSourceCode, "495 ");
  EXPECT_EQ(blank_->FSourcePlace, W("МОСКВА-ЦЕНТР"));
}

TEST_F(IncomingForm, CancelledChooserKeepsTheFocusOnEnter) {
  Show();
  ChooserVisit visit;
  Type(form_->edSourceCode, "495");
  WhenChooserOpens(visit, [](TShowListForm* chooser) { Press(chooser, Qt::Key_Escape); });
  // Return normally moves on like Tab. After a cancelled choice the focus must stay on the code,
  // with the caret behind its three digits and no place filled in.
  QTest::keyClick(form_->edSourceCode, Qt::Key_Return);
  ASSERT_TRUE(visit.opened);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::focusWidget(), form_->edSourceCode);
  EXPECT_EQ(form_->edSourceCode->cursorPosition(), 3);
  EXPECT_TRUE(form_->edSourcePlace->text().isEmpty());
}

TEST_F(IncomingForm, LookupsThatFindNothingTellTheOperatorByteForByte) {
  Show();
  Type(form_->edSourceCode, " 999 ");
  QTest::keyClick(form_->edSourceCode, Qt::Key_Tab);
  Type(form_->edSourcePlace, "ТМУТАРАКАНЬ");
  // The code is filled in without being marked as edited, so that the place lookup has something
  // to empty when it finds nothing.
  form_->edSourceCode->setText(U("12"));
  QTest::keyClick(form_->edSourcePlace, Qt::Key_Tab);
  // The phones are still empty, a condition for the surname to be looked up at all.
  Type(form_->edDestName, "СИДОРОВ");
  QTest::keyClick(form_->edDestName, Qt::Key_Tab);
  // All three messages are compared exactly and in order. The typed code " 999 " appears trimmed
  // and with the prefix, as "8999".
  EXPECT_EQ(Messages(), (std::vector<std::string>{W("Код \"8999\"не найден в базе данных!"),
                                                  W("Город не найден в базе данных!"),
                                                  W("Абонент не найден в базе данных!")}));
  EXPECT_TRUE(form_->edSourceCode->text().isEmpty()) << "the place lookup empties the code";
  EXPECT_EQ(Utf8(form_->edSourcePlace->text()), "ТМУТАРАКАНЬ");
  EXPECT_EQ(Utf8(form_->edDestName->text()), "СИДОРОВ");
}

// An unknown code, whether the directory refuses it or answers no element: the operator is told,
// the settlement of the code before goes, and the code stays as typed.
TEST_F(IncomingForm, UnknownCodeClearsTheSettlementOfTheCodeBefore) {
  blank_->FSourceCode = "495";
  blank_->FSourcePlace = W("МОСКВА");
  Show();
  for (const int32_t status : {2, 0}) {
    SCOPED_TRACE(status);
    unknownCodeStatus_ = status;
    // Drops the previous round's requests, so that Messages gives just the one message of this
    // round.
    host_.requests.clear();
    Type(form_->edSourceCode, "");
    form_->edSourceCode->setText(U(" 999"));
    form_->edSourceCode->setModified(true);
    ChooserVisit none;
    // An answer without elements must not be taken for a list holding one empty name; if a chooser
    // opened for it, this would record it.
    WhenChooserOpens(none, [](TShowListForm*) {});
    QTest::keyClick(form_->edSourceCode, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_FALSE(none.opened) << "no empty candidate to choose";
    EXPECT_EQ(Messages(), std::vector<std::string>{W("Код \"8999\"не найден в базе данных!")});
    EXPECT_TRUE(form_->edSourcePlace->text().isEmpty());
    EXPECT_EQ(blank_->FSourceCode, " 999");
    EXPECT_EQ(blank_->FSourcePlace, "");
    // Back to the code before.
    blank_->FSourceCode = "495";
    blank_->FSourcePlace = W("МОСКВА");
    // Reloading through the blank puts the known settlement back on the form. The assertion after
    // it makes sure that the second round again starts with a place to be cleared.
    blank_->RefreshForm();
    ASSERT_EQ(Utf8(form_->edSourcePlace->text()), "МОСКВА");
  }
}

TEST_F(IncomingForm, EmptyCodeMakesThePlaceLookupRunUnedited) {
  // The beginning of a name, with the code left empty. The empty code is what makes the lookup run
  // although the place was not edited.
  blank_->FSourcePlace = W("ПИТ");
  Show();
  Focus(form_->edSourcePlace);
  ASSERT_FALSE(form_->edSourcePlace->isModified());
  QTest::keyClick(form_->edSourcePlace, Qt::Key_Tab);
  ASSERT_EQ(Lookups(PT_QF_SETTLEMENT), 1u);
  EXPECT_EQ(host_.Sent(PT_QF_SETTLEMENT)[0].View().I32(PT_Q_SETTLEMENT_SEARCH_BY),
            PT_Q_SETTLEMENT_BY_NAME);
  EXPECT_EQ(blank_->FSourceCode, "812");
  EXPECT_EQ(blank_->FSourcePlace, W("ПИТЕР"));

  // Several settlements: one chooser line each, the name in 25 places and the code.
  form_->edSourceCode->clear();
  ChooserVisit visit;
  Type(form_->edSourcePlace, "");
  // The exchange returns all four settlements, and three of them begin with this text. The code
  // was cleared above, because the first lookup had filled it and a filled code would not cause
  // another for an unedited place.
  form_->edSourcePlace->setText(U("МОСКВ"));
  WhenChooserOpens(visit, [](TShowListForm* chooser) {
    Press(chooser, Qt::Key_Down);
    // The second step down reaches the third line, the one settlement here whose code differs from
    // the others, so the code shows which line was taken.
    Press(chooser, Qt::Key_Down);
    Press(chooser, Qt::Key_Return);
  });
  QTest::keyClick(form_->edSourcePlace, Qt::Key_Tab);
  ASSERT_TRUE(visit.opened);
  ASSERT_EQ(visit.lines.size(), 3);
  EXPECT_EQ(Utf8(visit.lines[1]), "МОСКВА-ЦЕНТР              495");
  EXPECT_EQ(Utf8(form_->edSourceCode->text()), "8496");
  EXPECT_EQ(blank_->FSourcePlace, W("МОСКВОРЕЦК"));
}

TEST_F(IncomingForm, SurnameIsLookedUpOnlyWhileNoPhoneIsEntered) {
  Show();
  // Any phone in the field is enough to suppress the search; the surname is then stored as typed.
  form_->edDestPhones->setText(U("555"));
  Type(form_->edDestName, "ИВАНОВ");
  QTest::keyClick(form_->edDestName, Qt::Key_Tab);
  EXPECT_EQ(Lookups(PT_QF_SUBSCRIBER), 0u);
  EXPECT_EQ(blank_->FDestName, W("ИВАНОВ"));

  // The surname is still in its field. With the phones emptied, leaving the field again brings the
  // search that did not happen the first time.
  form_->edDestPhones->clear();
  Type(form_->edDestName, "");
  QTest::keyClick(form_->edDestName, Qt::Key_Tab);
  EXPECT_EQ(Lookups(PT_QF_SUBSCRIBER), 1u);
  EXPECT_EQ(blank_->FDestPhones, "1234567");
  EXPECT_EQ(Utf8(form_->edDestPhones->text()), "1234567");

  // Two subscribers: the chooser's lines are the number in 12 places, the name in 25 and the
  // address.
  subscribers_.push_back({"765", W("ИВАНОВА-ПЕТРОВА-СИДОРОВА-КУЗНЕЦОВА")});
  // The added name also begins with "ИВАНОВ", so the same surname now finds two subscribers.
  form_->edDestPhones->clear();
  ChooserVisit visit;
  Type(form_->edDestName, "");
  form_->edDestName->setModified(true);
  WhenChooserOpens(visit, [](TShowListForm* chooser) {
    Press(chooser, Qt::Key_Down);
    Press(chooser, Qt::Key_Return);
  });
  QTest::keyClick(form_->edDestName, Qt::Key_Tab);
  ASSERT_TRUE(visit.opened);
  ASSERT_EQ(visit.lines.size(), 2);
  // The long name is cut to its first 25 characters in the line alone. The blank must receive the
  // whole name, so the choice has to be taken from the subscriber and not from the text of the
  // line.
  EXPECT_EQ(Utf8(visit.lines[1]), "765         \t ИВАНОВА-ПЕТРОВА-СИДОРОВА-\t ЛЕНИНА 2");
  EXPECT_EQ(blank_->FDestPhones, "765");
  EXPECT_EQ(blank_->FDestName, W("ИВАНОВА-ПЕТРОВА-СИДОРОВА-КУЗНЕЦОВА"));
}

TEST_F(IncomingForm, OrderedTimeIsNeverEarlierThanTheOrder) {
  Show();
  Type(form_->meOrderDate, "");
  // A masked edit does not replace its text on entry; the caret must be taken to the start, from
  // where digits overwrite and skip the separators.
  form_->meOrderDate->home(false);
  TypeText(form_->meOrderDate, U("01032024"));
  EXPECT_EQ(Utf8(form_->meOrderDate->displayText()), "01.03.2024");
  QTest::keyClick(form_->meOrderDate, Qt::Key_Tab);
  // 1 March 10:15 lies before the order of 5 March 10:15, so the order's own time is stored and
  // the field reloaded from it.
  EXPECT_EQ(blank_->FProcTime, At(5, 10, 15)) << "the order time";
  EXPECT_EQ(Utf8(form_->meOrderDate->displayText()), "05.03.2024") << "refreshed";

  Focus(form_->meOrderTime);
  form_->meOrderTime->home(false);
  TypeText(form_->meOrderTime, U("1130"));
  Type(form_->meOrderDate, "");
  form_->meOrderDate->home(false);
  // Two digits overwrite just the day and leave ".03.2024" in place, giving 6 March. With the
  // 11:30 typed before, the moment is later than the order and is taken as it stands.
  TypeText(form_->meOrderDate, U("06"));
  QTest::keyClick(form_->meOrderDate, Qt::Key_Tab);
  EXPECT_EQ(blank_->FProcTime, At(6, 11, 30));
}

// Notes as the saved state gives them back (every line ended by a line break) show as they were
// typed, and saved again they are the same lines: a load adds no line.
TEST_F(IncomingForm, NotesReadBackAsSaved) {
  blank_->FNotes = W("первая\r\nвторая");
  std::string state = blank_->SaveState();
  // Several rounds, each starting from the state the previous one saved, so that even one line
  // break added per load would add up and show.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    blank_->LoadState(state);
    // The form lets go of the blank first, so that Show binds it anew and loads the notes from the
    // restored state.
    form_->SetBlank(nullptr);
    Show();
    EXPECT_EQ(Utf8(form_->mmNotes->toPlainText()), "первая\nвторая");
    form_->SaveToBlank();
    EXPECT_EQ(blank_->FNotes, W("первая\r\nвторая"));
    state = blank_->SaveState();
  }
}

// An impossible date left by keyboard: the operator is told, the text stays for correction with
// the focus, and the blank keeps its ordered time.
TEST_F(IncomingForm, AnImpossibleDateIsToldAndKeptForCorrection) {
  Show();
  // Kept for comparison, since the refused date must not replace the ordered time, not even with
  // the order's own time as an early date does.
  const double before = blank_->FProcTime;
  Type(form_->meOrderDate, "");
  form_->meOrderDate->home(false);
  TypeText(form_->meOrderDate, U("30022024"));
  QTest::keyClick(form_->meOrderDate, Qt::Key_Return);
  EXPECT_EQ(Messages(), std::vector<std::string>{W("Неверная дата или время заказа!")});
  EXPECT_EQ(QApplication::focusWidget(), form_->meOrderDate);
  EXPECT_EQ(Utf8(form_->meOrderDate->displayText()), "30.02.2024");
  EXPECT_EQ(blank_->FProcTime, before);
  // Corrected, it is taken (as any date before the order: the order's time).
  form_->meOrderDate->home(false);
  // Overwrites the day alone and turns 30.02.2024 into 28.02.2024. That date exists but lies
  // before the order, so the order's time is stored.
  TypeText(form_->meOrderDate, U("28"));
  QTest::keyClick(form_->meOrderDate, Qt::Key_Tab);
  EXPECT_EQ(blank_->FProcTime, At(5, 10, 15));
  EXPECT_EQ(Utf8(form_->meOrderDate->displayText()), "05.03.2024") << "refreshed";
}

TEST_F(IncomingForm, DurationTypedAndUnreadable) {
  Show();
  form_->meZakDur->setEnabled(true);
  Focus(form_->meZakDur);
  EXPECT_EQ(form_->meZakDur->selectedText(), form_->meZakDur->displayText()) << "all selected";
  form_->meZakDur->home(false);
  // Two spaces skip the hundreds and tens of the minutes; "3" falls into the units and "25" into
  // the seconds: 3 * 60 + 25 = 205.
  TypeText(form_->meZakDur, U("  325"));
  EXPECT_EQ(Utf8(form_->meZakDur->displayText()), "  3м.25с.");
  QTest::keyClick(form_->meZakDur, Qt::Key_Tab);
  EXPECT_EQ(blank_->FZakDur, 205);
  // Leaving the field undoes the selection made on entry and returns the caret to the start, where
  // the next typing begins.
  EXPECT_EQ(form_->meZakDur->cursorPosition(), 0);
  EXPECT_FALSE(form_->meZakDur->hasSelectedText());
}

TEST_F(IncomingForm, SpaceOnTheCategoryOpensTheNamesWithTheCurrentOneSelected) {
  blank_->FCategType = 2;
  Show();
  ChooserVisit visit;
  Focus(form_->edCategType);
  WhenChooserOpens(visit, [](TShowListForm* chooser) {
    Press(chooser, Qt::Key_Down);
    Press(chooser, Qt::Key_Return);
  });
  QTest::keyClick(form_->edCategType, Qt::Key_Space);
  ASSERT_TRUE(visit.opened);
  EXPECT_EQ(visit.lines.size(), 5);
  // The row equals the category number, both counted from zero. One step down then gives row 3,
  // "Государ.".
  EXPECT_EQ(visit.initialRow, 2) << "Служебный";
  EXPECT_EQ(visit.geometry.topLeft(), form_->edCategType->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(visit.geometry.width(), form_->edCategType->width());
  EXPECT_EQ(Utf8(form_->edCategType->text()), "Государ.");
  EXPECT_EQ(blank_->FCategType, 2) << "stored when the field is left";
  // The choice changed just the text of the field; leaving it is what writes 3 into the blank.
  form_->SetActiveControl(form_->edDestName);
  QApplication::processEvents();
  EXPECT_EQ(blank_->FCategType, 3);
}

TEST_F(IncomingForm, ServicesMarkedAreAppendedAndBackspaceRemovesOne) {
  blank_->FServices = "S3";
  Show();
  ChooserVisit visit;
  Focus(form_->lbxServices);
  EXPECT_EQ(form_->lbxServices->currentRow(), 0) << "the first item selected on entry";
  // Space marks the line it stands on, so S1 and S2 are both marked before Return closes the
  // chooser. They are appended behind S3 in the order offered.
  WhenChooserOpens(visit, [](TShowListForm* chooser) {
    Press(chooser, Qt::Key_Space);
    Press(chooser, Qt::Key_Down);
    Press(chooser, Qt::Key_Space);
    Press(chooser, Qt::Key_Return);
  });
  QTest::keyClick(form_->lbxServices, Qt::Key_Space);
  ASSERT_TRUE(visit.opened);
  EXPECT_EQ(visit.lines, (QStringList{U("S1"), U("S2")}))
      << "S3, which the order has, is not offered";
  const QPoint top = form_->lbxServices->mapToGlobal(QPoint(0, 0));
  // QRect::bottom is the last row inside the rectangle, so one is added to get the edge. Two
  // pixels are left between the chooser and the list.
  EXPECT_EQ(visit.geometry.bottom() + 1, top.y() - 2) << "above the list";
  EXPECT_EQ(blank_->FServices, "S3,S1,S2");
  EXPECT_EQ(form_->lbxServices->CommaText(), "S3,S1,S2");

  // Row 2 is S2, the last service. Once it is removed the selection moves to the new last row, so
  // that Backspace can be pressed again.
  form_->lbxServices->setCurrentRow(2);
  QTest::keyClick(form_->lbxServices, Qt::Key_Backspace);
  EXPECT_EQ(blank_->FServices, "S3,S1");
  EXPECT_EQ(form_->lbxServices->currentRow(), 1);

  // The notes by Alt+Down, from their own catalogue.
  ChooserVisit notes;
  Focus(form_->lbxSLNotes);
  WhenChooserOpens(notes, [](TShowListForm* chooser) {
    Press(chooser, Qt::Key_Space);
    Press(chooser, Qt::Key_Return);
  });
  QTest::keyClick(form_->lbxSLNotes, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(notes.opened);
  EXPECT_EQ(notes.lines, (QStringList{U("N1"), U("N2")}));
  EXPECT_EQ(blank_->FServNotes, "N1");
  QApplication::processEvents();
  // The chooser was a window of its own; closing it must return both the active window and the
  // focus to where the operator was.
  EXPECT_EQ(QApplication::activeWindow(), form_.get());
  EXPECT_EQ(QApplication::focusWidget(), form_->lbxSLNotes);
  form_->SetActiveControl(form_->edDestName);
  QApplication::processEvents();
  EXPECT_TRUE(form_->lbxSLNotes->selectedItems().isEmpty()) << "nothing selected once left";
}

TEST_F(IncomingForm, ReadOnlyPhonesTakeOnlyAppendedNumbers) {
  blank_->FDestPhones = "123";
  blank_->FTalkDuration = 10;
  Show();
  ASSERT_TRUE(form_->edDestPhones->isReadOnly());
  Focus(form_->edDestPhones);
  // Entering a closed phones field appends a comma, ready for another number. The text "123," up
  // to that comma is the fixed part.
  EXPECT_EQ(Utf8(form_->edDestPhones->text()), "123,");
  // The caret is put inside the fixed part for one typed digit and one Backspace, and both must be
  // ignored although the end of the same field accepts input.
  form_->edDestPhones->setCursorPosition(1);
  TypeText(form_->edDestPhones, U("9"));
  form_->edDestPhones->setCursorPosition(2);
  QTest::keyClick(form_->edDestPhones, Qt::Key_Backspace);
  EXPECT_EQ(Utf8(form_->edDestPhones->text()), "123,") << "the fixed part does not change";
  // Position 4 is just behind the comma, the first place where input is accepted.
  form_->edDestPhones->setCursorPosition(4);
  TypeText(form_->edDestPhones, U("456"));
  // Moves the caret inside the appended number to show that navigation still works and does not
  // disturb what is stored on leaving.
  QTest::keyClick(form_->edDestPhones, Qt::Key_Left);
  QTest::keyClick(form_->edDestPhones, Qt::Key_Tab);
  EXPECT_EQ(blank_->FDestPhones, "123,456");
  EXPECT_EQ(blank_->FNewPhones, "456") << "through SetDestPhones, which notes the new number";
  EXPECT_EQ(Utf8(form_->edDestPhones->text()), "123,456");
}

TEST_F(IncomingForm, CategoryNamesComeFromInterfaceText14) {
  const std::string saved = UiText(14);
  // The names are a comma-separated list whose position is the category number, so 3 is "State"
  // and 4 is "Priority". The same list serves for showing and for saving.
  SetUiText(14, "Ordinary,Password,Service,State,Priority");
  blank_->FCategType = 4;
  Show();
  EXPECT_EQ(Utf8(form_->edCategType->text()), "Priority");
  form_->edCategType->setText(U("State"));
  form_->SaveToBlank();
  EXPECT_EQ(blank_->FCategType, 3);
  SetUiText(14, "");
  form_->Refresh();
  EXPECT_TRUE(form_->edCategType->text().isEmpty()) << "no names: no category shown";
  // The text is shared by the whole process and the other tests expect the original names.
  SetUiText(14, saved);
}

}  // namespace
}  // namespace pt
