// The phones edit's rule on a real line edit typed at with Qt Test: once read-only, numbers are
// appended after the fixed part and the fixed part never changes; entry and exit add and remove
// the separating comma. And the grey underline of a borderless edit.
#include "ui/edit_helpers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <string>

#include "ui/key_codes.h"

namespace pt {
namespace {

// Checks the text, caret, modified flag and fixed length that entering, typing in and leaving the
// edit produce. PhonesEdit sends key presses through an event filter, so PhoneListKeyEvent decides
// on a key before the edit sees it. PhoneListEnter and PhoneListExit write the fixed length, and
// the key handling reads it to find where the protected text ends; entry therefore comes before
// typing, unless a test sets the length itself. The last test stands apart and compares the pixels
// of a rendered window.
QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The phones edit with its key handling routed as the form routes it.
class PhonesEdit : public QObject {
 public:
  PhonesEdit() {
    window.resize(300, 100);
    edit = new QLineEdit(&window);
    edit->setGeometry(10, 10, 200, 20);
    edit->installEventFilter(this);
    window.show();
    edit->setFocus();
  }
  // The edit entered with `text`, then made read-only as the form does once numbers are fixed.
  void EnterReadOnly(const char* text) {
    // The modified flag is cleared before entry, and the cases that refuse a key expect it still
    // false afterwards. Adding the comma on entry must therefore not count as a change by the
    // user.
    edit->setReadOnly(false);
    edit->setText(Q(text));
    edit->setModified(false);
    PhoneListEnter(edit, fixedLength);
    edit->setReadOnly(true);
  }
  // Returning true ends the event here, so the edit's own key handling does not run; false lets
  // the edit handle the key as usual. Events other than key presses on the edit pass through
  // untouched.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == edit && event->type() == QEvent::KeyPress) {
      return PhoneListKeyEvent(edit, fixedLength, static_cast<QKeyEvent*>(event));
    }
    return false;
  }

  QWidget window;
  QLineEdit* edit = nullptr;
  // Starts at -1, a length no case expects, so an expected 0 proves that entry or exit wrote it.
  int32_t fixedLength = -1;
};

// Surrounding blanks are trimmed and the length counts the text without the closing comma: "  123,
// 456  " becomes "123, 456", 8 characters, and then gets its comma. A comma already there is not
// doubled, and an empty edit gets none.
TEST(PhoneListEdit, EnteringAddsTheSeparatingComma) {
  struct Case {
    const char* text;
    const char* shown;
    int32_t fixedLength;
  };
  const Case cases[] = {
      {"", "", 0}, {"123", "123,", 3}, {"123,", "123,", 3}, {"  123, 456  ", "123, 456,", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PhonesEdit phones;
    phones.edit->setText(Q(c.text));
    // Everything is selected first, so the checks below show that entry drops the selection and
    // puts the caret at the end; otherwise the next key could replace the whole list.
    phones.edit->selectAll();
    PhoneListEnter(phones.edit, phones.fixedLength);
    EXPECT_EQ(phones.edit->text(), Q(c.shown));
    EXPECT_EQ(phones.fixedLength, c.fixedLength);
    EXPECT_EQ(phones.edit->cursorPosition(), phones.edit->text().size());
    EXPECT_FALSE(phones.edit->hasSelectedText());
  }
}

TEST(PhoneListEdit, ReadOnlyListTakesOnlyAppendedNumbers) {
  struct Case {
    const char* name;
    const char* text;  // entered, then read-only
    int caret;
    Qt::Key key;
    const char* typed;  // the key's text
    const char* after;
    int caretAfter;
    bool modified;
  };
  // Entering "123" gives "123," with fixed length 3, so caret 4 is the first place for a new
  // number. A digit at caret 3 would turn 123 into 1235 and is refused, while a comma or blank
  // there only separates and is taken. Backspace removes the character before the caret: in
  // "123,56" caret 5 removes the 5 and leaves "123,6", but caret 4 would remove the separating
  // comma and is refused.
  const Case cases[] = {
      {"a digit after the comma", "123", 4, Qt::Key_5, "5", "123,5", 5, true},
      {"a digit at the end of the fixed part", "123", 3, Qt::Key_5, "5", "123,", 3, false},
      {"a comma at the end of the fixed part", "123", 3, Qt::Key_Comma, ",", "123,,", 4, true},
      {"a blank at the end of the fixed part", "123", 3, Qt::Key_Space, " ", "123 ,", 4, true},
      {"a digit inside the fixed part", "123", 1, Qt::Key_5, "5", "123,", 1, false},
      {"a comma inside the fixed part", "123", 0, Qt::Key_Comma, ",", "123,", 0, false},
      {"a letter after the comma", "123", 4, Qt::Key_B, "b", "123,b", 5, true},
      {"a Cyrillic letter after the comma", "123", 4, Qt::Key_unknown, "Д", "123,Д", 5, true},
      {"a plus is not a phone character", "123", 4, Qt::Key_Plus, "+", "123,", 4, false},
      {"Backspace after the comma", "123,56", 6, Qt::Key_Backspace, "\b", "123,5", 5, true},
      {"Backspace at the fifth place", "123,56", 5, Qt::Key_Backspace, "\b", "123,6", 4, true},
      {"Backspace just after the comma", "123,56", 4, Qt::Key_Backspace, "\b", "123,56", 4, false},
      {"Backspace inside the fixed part", "123", 2, Qt::Key_Backspace, "\b", "123,", 2, false},
      {"Delete inside the fixed part", "123", 1, Qt::Key_Delete, "", "123,", 1, false},
      {"an arrow does not move the caret", "123", 4, Qt::Key_Left, "", "123,", 4, false},
      {"Home does not move the caret", "123", 4, Qt::Key_Home, "", "123,", 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhonesEdit phones;
    phones.EnterReadOnly(c.text);
    // "123,56" entered is "123,56," with the fixed part "123,56"; the cases on it move the
    // fixed part back to "123" as if only 123 had been there on entry.
    if (QByteArray(c.text) == "123,56") {
      // Setting the text anew drops the comma that entry appended and clears the modified flag, so
      // these cases also start unmodified.
      phones.edit->setReadOnly(false);
      phones.edit->setText(Q("123,56"));
      phones.edit->setReadOnly(true);
      phones.fixedLength = 3;
    }
    phones.edit->setCursorPosition(c.caret);
    // The event is built by hand because key and text are independent here: the Cyrillic letter
    // arrives as text with an unknown key code.
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, Q(c.typed));
    QApplication::sendEvent(phones.edit, &press);
    EXPECT_EQ(phones.edit->text(), Q(c.after));
    EXPECT_EQ(phones.edit->cursorPosition(), c.caretAfter);
    EXPECT_EQ(phones.edit->isModified(), c.modified);
    EXPECT_TRUE(phones.edit->isReadOnly());
  }
}

TEST(PhoneListEdit, NumbersTypedAfterTheFixedPartAndLeft) {
  PhonesEdit phones;
  phones.EnterReadOnly("8495123");
  QTest::keyClicks(phones.edit, "456,78-9");
  QTest::keyClick(phones.edit, Qt::Key_Backspace);
  QTest::keyClick(phones.edit, ',');
  EXPECT_EQ(phones.edit->text(), Q("8495123,456,78-,"));
  EXPECT_TRUE(phones.edit->isModified());
  // Eight characters, "456,78-,", follow the fixed part and its comma, so twenty presses run well
  // past them and the surplus ones must be refused.
  for (int i = 0; i < 20; ++i) QTest::keyClick(phones.edit, Qt::Key_Backspace);
  EXPECT_EQ(phones.edit->text(), Q("8495123,"))
      << "Backspace stops at the comma after the fixed part";

  QTest::keyClicks(phones.edit, "1");
  QTest::keyClick(phones.edit, Qt::Key_Left);
  QTest::keyClick(phones.edit, '+');  // not a phone character: refused
  EXPECT_TRUE(phones.edit->isModified()) << "keys that change nothing keep the appended number";
  // There is no trailing comma to remove, so the text stays and the fixed length grows from 7 to
  // 9: the comma and the appended 1 now belong to it.
  PhoneListExit(phones.edit, phones.fixedLength);
  EXPECT_EQ(phones.edit->text(), Q("8495123,1"));
  EXPECT_EQ(phones.fixedLength, 9);
}

// While the edit is writable the fixed length of 3 protects nothing: the 9 lands inside the first
// number, the plus is accepted, and Delete at the start removes the leading 1.
TEST(PhoneListEdit, WritableEditTypesAsAnyEdit) {
  PhonesEdit phones;
  phones.edit->setText(Q("123"));
  PhoneListEnter(phones.edit, phones.fixedLength);
  EXPECT_EQ(phones.edit->text(), Q("123,"));
  phones.edit->setCursorPosition(1);
  QTest::keyClick(phones.edit, '9');
  QTest::keyClick(phones.edit, Qt::Key_End);
  QTest::keyClicks(phones.edit, "45+");
  EXPECT_EQ(phones.edit->text(), Q("1923,45+"));
  QTest::keyClick(phones.edit, Qt::Key_Home);
  QTest::keyClick(phones.edit, Qt::Key_Delete);
  EXPECT_EQ(phones.edit->text(), Q("923,45+"));
}

// Blanks around the text go first, then one trailing comma: " 123, " becomes "123," and then
// "123", length 3. The modified flag must survive this rewriting both when set and when clear,
// since it tells whether the user changed the list.
TEST(PhoneListEdit, LeavingRemovesTheTrailingComma) {
  struct Case {
    const char* text;
    bool modified;
    const char* left;
    int32_t fixedLength;
  };
  const Case cases[] = {
      {"123,456,", true, "123,456", 7},
      {"123,456,", false, "123,456", 7},
      {" 123, ", true, "123", 3},
      {"123", false, "123", 3},
      {"", true, "", 0},
      {",", false, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PhonesEdit phones;
    phones.edit->setText(Q(c.text));
    phones.edit->setModified(c.modified);
    phones.edit->setCursorPosition(0);
    PhoneListExit(phones.edit, phones.fixedLength);
    EXPECT_EQ(phones.edit->text(), Q(c.left));
    EXPECT_EQ(phones.edit->isModified(), c.modified);
    EXPECT_EQ(phones.fixedLength, c.fixedLength);
    EXPECT_EQ(phones.edit->cursorPosition(), phones.edit->text().size());
  }
}

// Both routines take their key by reference and swallow it by setting it to 0. The writable half
// runs first because it must leave both values intact for the read-only half. The caret then goes
// to 0, where the 5 may not be inserted; after the comma it would be appended.
TEST(PhoneListEdit, KeyRoutinesSwallowOnlyInAReadOnlyEdit) {
  PhonesEdit phones;
  phones.edit->setText(Q("123,"));
  phones.fixedLength = 3;
  uint16_t key = kVkLeft;
  char character = '5';
  PhoneListKeyDown(phones.edit, phones.fixedLength, key, 0);
  PhoneListKeyPress(phones.edit, phones.fixedLength, character);
  EXPECT_EQ(key, kVkLeft);
  EXPECT_EQ(character, '5');
  phones.edit->setReadOnly(true);
  phones.edit->setCursorPosition(0);
  PhoneListKeyDown(phones.edit, phones.fixedLength, key, 0);
  PhoneListKeyPress(phones.edit, phones.fixedLength, character);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(character, 0);
  EXPECT_EQ(phones.edit->text(), Q("123,")) << "the caret was at 0, inside the fixed part";
}

TEST(EditUnderline, GreyLineOnePixelBelowTheEdit) {
  QWidget window;
  window.resize(300, 100);
  QPalette white = window.palette();
  white.setColor(QPalette::Window, Qt::white);
  window.setPalette(white);
  window.setAutoFillBackground(true);
  auto* edit = new QLineEdit(&window);
  edit->setObjectName(QStringLiteral("edSourceCode"));
  edit->setFrame(false);
  edit->setGeometry(20, 30, 120, 16);
  QWidget* line = AddEditUnderline(edit);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->parentWidget(), &window);
  EXPECT_EQ(line->objectName(), QStringLiteral("edSourceCodeUnderline"));
  // The edit covers rows 30 to 45, row 46 stays free and the line lies on row 47 (30 + 16 + 1).
  // Its columns run from 20 to 139, so the pixel checks below probe both ends and the neighbours
  // just outside.
  EXPECT_EQ(line->geometry(), QRect(20, 47, 120, 1));
  window.show();
  const QImage image = window.grab().toImage();
  EXPECT_EQ(image.pixelColor(20, 47), QColor(128, 128, 128));
  EXPECT_EQ(image.pixelColor(139, 47), QColor(128, 128, 128));
  EXPECT_NE(image.pixelColor(140, 47), QColor(128, 128, 128));
  EXPECT_NE(image.pixelColor(20, 46), QColor(128, 128, 128));
  EXPECT_NE(image.pixelColor(20, 48), QColor(128, 128, 128));

  // An edit without a parent has no widget to hold the line, so the answer is null.
  QLineEdit orphan;
  EXPECT_EQ(AddEditUnderline(&orphan), nullptr);
}

}  // namespace
}  // namespace pt
