// The form's edits: masked texts put into the mask position by position, typing into a mask,
// upper case, and list boxes as comma lists.
#include "ui/edits.h"

#include <gtest/gtest.h>

#include <QTest>

#include "support/cp1251.h"

namespace pt {
namespace {

QString U(const char* utf8) {
  return QString::fromUtf8(utf8);
}

TEST(MaskEdit, TextsGoIntoTheMaskPositionByPosition) {
  struct Case {
    const char* mask;  // UTF-8, converted to Windows-1251 as the forms give it
    const char* text;
    const char* shown;
    const char* read;  // MaskText
  };
  const Case cases[] = {
      {"!999м.99с.;1; ", "   2м. 5с.", "  2м. 5с.", "2м. 5с."},  // one place too many: cut
      {"!999м.99с.;1; ", "    м.  с.", "   м.  с.", "м.  с."},
      {"!999м.99с.;1; ", " 12м.30с.", " 12м.30с.", "12м.30с."},
      {"!999м.99с.;1; ", "2м. 5с.", "  2м. 5с.", "2м. 5с."},     // short: blanks before it
      {"!999м.99с.;1; ", "x12м.3yс.", " 12м.3 с.", "12м.3 с."},  // no letters in digits
      {"!99/99/9999;1; ", "15.12.2026", "15.12.2026", "15.12.2026"},
      {"!99/99/9999;1; ", "  .  .    ", "  .  .    ", ".  .    "},
      {"!90:00;1; ", "08:05", "08:05", "08:05"},
      {"!90:00;1; ", " 8:05", " 8:05", "8:05"},
      {"99\\9-00;1;_", "12x-45", "129-45", "129-45"},  // an escaped literal; blank "_"
      {"999;1;_", "1", "1__", "1__"},                  // without "!" the text starts on the left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " / " + c.text);
    TMaskEdit edit;
    edit.SetEditMask(Utf8ToCp1251(c.mask));
    edit.setModified(true);
    edit.SetMaskText(U(c.text));
    EXPECT_EQ(edit.displayText(), U(c.shown));
    EXPECT_EQ(edit.MaskText(), U(c.read));
    EXPECT_FALSE(edit.isModified());
  }
}

TEST(MaskEdit, TypingOverwritesThePositionsAndSkipsLiterals) {
  TMaskEdit edit;
  edit.SetEditMask(Utf8ToCp1251("!999м.99с.;1; "));
  edit.SetMaskText(U("    м.  с."));
  edit.setFocus();
  edit.home(false);
  QTest::keyClicks(&edit, "1230");
  EXPECT_EQ(edit.displayText(), U("123м.0 с."));
  QTest::keyClicks(&edit, "x");
  EXPECT_EQ(edit.displayText(), U("123м.0 с.")) << "a letter does not go into a digit";
  EXPECT_TRUE(edit.isModified());
}

TEST(Edit, UpperCaseTurnsTypedLettersToCapitals) {
  TEdit edit;
  edit.SetUpperCase(true);
  QTest::keyClicks(&edit, "abc1");
  QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, U("ж"), Qt::NoModifier);
  EXPECT_EQ(edit.text(), U("ABC1Ж"));
  edit.SetUpperCase(false);
  QTest::keyClicks(&edit, "d");
  EXPECT_EQ(edit.text(), U("ABC1Жd"));
}

TEST(ListBox, ItemsAsACommaList) {
  TListBox list;
  list.SetCommaText(Utf8ToCp1251("S1,\"два слова\",,S3"));
  ASSERT_EQ(list.count(), 4);
  EXPECT_EQ(list.item(1)->text(), U("два слова"));
  EXPECT_EQ(list.CommaText(), Utf8ToCp1251("S1,\"два слова\",,S3"));
  list.SetCommaText("");
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.CommaText(), "");
}

}  // namespace
}  // namespace pt
