// The language file: value escapes, the INI layout, the character set of its texts, the path
// setting and the loading of the interface texts.
#include "support/language_file.h"

#include <gtest/gtest.h>

#include <string>

#include "fixtures/language_folder.h"
#include "support/cp1251.h"
#include "support/ui_texts.h"

namespace pt {
namespace {

std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

TEST(UnescapeText, Escapes) {
  struct Case {
    std::string value;
    std::string text;
  };
  // A lone quote is both the first and the last character, so it is removed like a pair. Only \n
  // and \t are sequences: an unknown one, a doubled backslash or a backslash at the end is copied
  // as it stands.
  const Case cases[] = {
      {"\"Другая сторона\"", "Другая сторона"},
      {"Справка\\nнедоступна", "Справка\r\nнедоступна"},
      {"a\\tb", "a\tb"},
      {"\"a\\n\"", "a\r\n"},  // quotes first, then the sequences inside
      {"\"", ""},
      {"\"\"", ""},
      {"\"\"\"", "\""},
      {"\"a", "\"a"},  // a quote at one end only stays
      {"a\"", "a\""},
      {"\\\\n", "\\\r\n"},  // backslash, then backslash-n
      {"\\x\\", "\\x\\"},
      {"\\n\\t\\n", "\r\n\t\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnescapeText(c.value), c.text) << c.value;
  }
}

TEST(LanguageFile, CharSetOfTheFile) {
  struct Case {
    std::string text;
    int32_t charSet;
  };
  // Section and key names ignore case, and blanks around the key and the value are dropped. A
  // missing, empty or unreadable number gives 1, and a dollar sign marks hexadecimal: $A1 is 10 *
  // 16 + 1 = 161.
  const Case cases[] = {
      {"[Messages]\r\n0001=x\r\n", 1},
      {"[Common]\r\nCharSet=204\r\n", 204},
      {"[common]\r\n  charset = 161  \r\n", 161},
      {"[Common]\r\nCharSet=Greek\r\n", 1},
      {"[Common]\r\nCharSet=\r\n", 1},
      {"CharSet=204\r\n[Common]\r\n", 1},  // before the first section: ignored
      {"[Common]\r\n;CharSet=204\r\n", 1},
      {"[Common]\nCharSet=$A1\n", 161},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tLanguageFile::FromText(c.text).CharSet(), c.charSet) << c.text;
  }
}

TEST(LanguageFile, MessagesAndSectionsInFileOrder) {
  // The text mixes CRLF, LF and CR line ends on purpose, and each must end a line. A line is split
  // at its first equals sign, so 0100 keeps "a=b".
  const tLanguageFile file = tLanguageFile::FromText(
      "0002=before any section\r\n"
      "[Messages]\r\n"
      "  0002 =  \"Other side\"  \r\n"
      "; 0003=commented out\r\n"
      "\r\n"
      "3=not four digits\r\n"
      "0100=a=b\r\n"
      "[fmIncomingMTF]\r\n"
      "lblDate.Caption=Date\n"
      "Caption=Incoming\r"
      "nosuch.Caption=x\r\n"
      "[MESSAGES]\r\n"
      "0004=later section of the same name\r\n");
  EXPECT_EQ(file.Message(2), "\"Other side\"") << "values are given as in the file";
  // Neither the commented line nor the key "3" counts: a message key has to be written with four
  // digits.
  EXPECT_EQ(file.Message(3), std::nullopt);
  EXPECT_EQ(file.Message(100), "a=b");
  EXPECT_EQ(file.Message(4), "later section of the same name");
  EXPECT_EQ(file.Message(1), std::nullopt);
  using Lines = std::vector<std::pair<std::string, std::string>>;
  // The section is found whatever the case of its name, while the keys come back spelled and
  // ordered as in the file.
  EXPECT_EQ(file.ReadSection("FMINCOMINGMTF"),
            (Lines{{"lblDate.Caption", "Date"}, {"Caption", "Incoming"}, {"nosuch.Caption", "x"}}));
  EXPECT_EQ(file.ReadSection("fmNone"), Lines{});
}

TEST(LanguageFile, TextsAreReadInTheFilesCharacterSet) {
  const tLanguageFile greek = tLanguageFile::FromText(
      "[Common]\r\nCharSet=161\r\n[Messages]\r\n0057=\xC1\xE8\xDE\xED\xE1\r\n");
  // Message returns UTF-8, so letters that Windows-1251 lacks, such as these Greek ones, are still
  // intact at this stage. They are lost only when the interface texts are loaded.
  EXPECT_EQ(greek.Message(57), "Αθήνα");
  const tLanguageFile russian =
      tLanguageFile::FromText("[Common]\r\nCharSet=204\r\n[Messages]\r\n0054=\xC4\xE0\r\n");
  EXPECT_EQ(russian.Message(54), "Да");
  const tLanguageFile noCharSet = tLanguageFile::FromText("[Messages]\r\n0054=\xC4\xE0\r\n");
  EXPECT_EQ(noCharSet.Message(54), "Да") << "DEFAULT_CHARSET: the module's Windows-1251";
}

// The test framework builds a new fixture object for each test, so folder_ is shared by the steps
// within a test but not between tests.
class LanguageSettingTest : public ::testing::Test {
 protected:
  test::LanguageFolder folder_;
};

TEST_F(LanguageSettingTest, NoPathNoFileNoChange) {
  struct Case {
    const char* name;
    bool writeIni;
    std::string setting;
  };
  // The row without a settings file has to stay first, since folder_ serves the whole loop and a
  // later row leaves its setting behind.
  const Case cases[] = {
      {"no settings file", false, ""}, {"empty setting", true, ""},
      {"blank setting", true, "   "},  {"missing file", true, "missing.ini"},
      {"a folder", true, "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.writeIni) folder_.WriteSetting(c.setting);
    // This file is a decoy that no setting names. If it were picked up by mistake, entry 57 would
    // read Cancel.
    folder_.WriteFile("other.ini", "[Messages]\r\n0057=Cancel\r\n");
    EXPECT_FALSE(OpenLanguageFile());
    EXPECT_EQ(OpenedLanguageFile(), nullptr);
    // With no file open LoadUiTexts tries to open one itself, so this call also checks that a
    // failed attempt keeps the default text.
    LoadUiTexts();
    EXPECT_EQ(UiText(57), W("Отмена"));
  }
}

TEST_F(LanguageSettingTest, RelativePathsStartAtTheHostFolder) {
  folder_.WriteSetting("lang/english.ini");
  EXPECT_EQ(LanguageFilePath(), (folder_.Path() / "lang/english.ini").string());
  // Blanks around the setting are dropped, and an absolute path is not joined to the host folder.
  // The path comes from the setting alone; the test creates neither file.
  folder_.WriteSetting(" /opt/lang/english.ini ");
  EXPECT_EQ(LanguageFilePath(), "/opt/lang/english.ini");
}

TEST_F(LanguageSettingTest, OpeningLoadsTheInterfaceTexts) {
  std::filesystem::create_directories(folder_.Path() / "lang");
  // The Cyrillic texts are written as Windows-1251 bytes to match CharSet 204. Entry 2 has quotes
  // and entries 59 and 60 have escape sequences, so the checks below also show that loading
  // unescapes the values, which Message on its own does not do.
  folder_.WriteFile(
      "lang/ru.ini",
      "[Common]\r\nCharSet=204\r\n"
      "[Messages]\r\n"
      "0002=\"\xC4\xF0\xF3\xE3\xE0\xFF \xF1\xF2\xEE\xF0\xEE\xED\xE0\"\r\n"  // "Другая сторона"
      "0059=\xD1\xEF\xF0\xE0\xE2\xEA\xE0\\n\xED\xE5\xE4\xEE\xF1\xF2\xF3\xEF\xED\xE0\r\n"
      "0060=a\\tb\r\n"
      "0020=new entry\r\n");
  folder_.WriteSetting("lang/ru.ini");
  ASSERT_TRUE(OpenLanguageFile());
  // There is no LoadUiTexts call before this line: a successful opening has already loaded the
  // texts.
  EXPECT_EQ(UiText(2), W("Другая сторона"));
  EXPECT_EQ(UiText(59), W("Справка\r\nнедоступна"));
  EXPECT_EQ(UiText(60), "a\tb");
  EXPECT_EQ(UiText(20), "new entry");
  EXPECT_EQ(UiText(57), W("Отмена")) << "an absent key keeps the text";
  CloseLanguageFile();
  EXPECT_EQ(OpenedLanguageFile(), nullptr);
  EXPECT_EQ(UiText(2), W("Другая сторона")) << "closing keeps the texts";
}

TEST_F(LanguageSettingTest, LoadingWithNoFileOpenOpensIt) {
  folder_.WriteLanguageFile("[Messages]\r\n0056=Okay\r\n");
  ASSERT_EQ(OpenedLanguageFile(), nullptr);
  LoadUiTexts();
  ASSERT_NE(OpenedLanguageFile(), nullptr);
  EXPECT_EQ(UiText(56), "Okay");
}

TEST_F(LanguageSettingTest, EachOpeningReadsTheFileAgain) {
  folder_.WriteLanguageFile("[Messages]\r\n0057=Cancel\r\n");
  ASSERT_TRUE(OpenLanguageFile());
  CloseLanguageFile();
  EXPECT_EQ(UiText(57), "Cancel");
  // The file is rewritten between the two openings, so Abbrechen can appear only if its content is
  // read again and not kept from the first time.
  folder_.WriteLanguageFile("[Messages]\r\n0057=Abbrechen\r\n");
  {
    // The constructor opens the file and loads the texts, and the destructor closes it. The inner
    // braces end the object's life before the check that follows them.
    const ScopedLanguageFile scope;
    ASSERT_NE(scope.File(), nullptr);
    EXPECT_EQ(UiText(57), "Abbrechen");
  }
  EXPECT_EQ(OpenedLanguageFile(), nullptr) << "the scope released the file";
}

// Each start begins from the defaults and takes the texts of the file named then, or none.
TEST_F(LanguageSettingTest, AStartTakesOnlyTheFileNamedThen) {
  folder_.WriteFile("a.ini", "[Messages]\r\n0057=Cancel\r\n0121=No money\r\n");
  folder_.WriteFile("b.ini", "[Messages]\r\n0056=Okay\r\n");
  struct Start {
    const char* setting;
    std::string cancel;   // entry 57
    std::string ok;       // entry 56
    std::string noMoney;  // entry 121, after the first hundred
  };
  // The rows depend on their order. The first sets entries 57 and 121, which the later files do
  // not name, so anything left over from it would show as Cancel or No money. The third row's Okay
  // must likewise be gone in the fourth.
  const Start starts[] = {
      {"a.ini", "Cancel", "OK", "No money"},
      {"", W("Отмена"), "OK", W("Недостаточно денег для оплаты услуг!")},
      {"b.ini", W("Отмена"), "Okay", W("Недостаточно денег для оплаты услуг!")},
      {"missing.ini", W("Отмена"), "OK", W("Недостаточно денег для оплаты услуг!")},
  };
  for (const Start& start : starts) {
    SCOPED_TRACE(start.setting);
    folder_.WriteSetting(start.setting);
    // The defaults have to be restored before the file is read, because loading leaves an entry
    // without a key as it was. The file is closed again before the call returns.
    StartUiTexts();
    EXPECT_EQ(OpenedLanguageFile(), nullptr) << "released";
    EXPECT_EQ(UiText(57), start.cancel);
    EXPECT_EQ(UiText(56), start.ok);
    EXPECT_EQ(UiText(kUiTextNoMoneyForServices), start.noMoney);
  }
}

TEST_F(LanguageSettingTest, TextsOutsideWindows1251BecomeQuestionMarks) {
  // The literal is split after \xDF because a hex escape takes every hex digit that follows, and
  // the e of "en" would be one. In this character set DF is the German sharp s, which has no byte
  // in Windows-1251. Copying the byte unchanged would show a Cyrillic capital letter instead of
  // the question mark.
  folder_.WriteLanguageFile(
      "[Common]\r\nCharSet=0\r\n[Messages]\r\n0063=\xABOK\xBB\r\n"
      "0064=Schlie\xDF"
      "en\r\n");
  ASSERT_TRUE(OpenLanguageFile());
  EXPECT_EQ(UiText(63), "\xABOK\xBB") << "Windows-1251 has the quotation marks";
  EXPECT_EQ(UiText(64), "Schlie?en");
}

}  // namespace
}  // namespace pt
