// Translation of a module window by the language file: captions, hints, texts, lists, column
// titles and status panels found by component name, the character set, and the interface texts.
#include "ui/translate.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <functional>
#include <memory>

#include "fixtures/language_folder.h"
#include "support/cp1251.h"
#include "support/ui_texts.h"

namespace pt {
namespace {

// Language files and interface texts hold Windows-1251 bytes, while the window's own getters
// return QString; this serves the first side and Q the second.
std::string W(std::string_view utf8) {
  return Utf8ToCp1251(utf8);
}

QString Q(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// A form with a component of every kind the language file can reach.
struct TestForm {
  // Owns the whole tree: the raw pointers below are children that go with it. It must stay the
  // first member, because members are initialised in declaration order and the later ones use
  // form.get().
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  QWidget* pnlHeader = new QWidget(form.get());
  // Sits on the panel and not directly on the form, which the character set test relies on to tell
  // direct children from deeper ones.
  QLabel* lblDate = new QLabel(QStringLiteral("10.08.2005 14:30"), pnlHeader);
  QLineEdit* edName = new QLineEdit(form.get());
  QListWidget* lbxServices = new QListWidget(form.get());
  QComboBox* cbCategory = new QComboBox(form.get());
  QPlainTextEdit* mmNotes = new QPlainTextEdit(QStringLiteral("line 1\nline 2"), form.get());
  QTabBar* tbsPages = new QTabBar(form.get());
  QTabWidget* pcPages = new QTabWidget(form.get());
  // The pages have no parent until the constructor adds them to the tab widget, which then owns
  // them. The two status labels below are taken over by the status bar in the same way.
  QWidget* tsMainFields = new QWidget;
  QWidget* tsHistory = new QWidget;
  QTreeWidget* lvCalls = new QTreeWidget(form.get());
  QTableWidget* lvTable = new QTableWidget(2, 3, form.get());
  QStatusBar* sbInfo = new QStatusBar(form.get());
  QLabel* panel1 = new QLabel(QStringLiteral("p1"));
  QLabel* panel2 = new QLabel(QStringLiteral("p2"));
  QGroupBox* rgKind = new QGroupBox(QStringLiteral("Kind"), form.get());
  // Needs rgKind to be declared earlier, just as miArchivate below needs BlankMenu.
  QRadioButton* radio1 = new QRadioButton(QStringLiteral("r1"), rgKind);
  QRadioButton* radio2 = new QRadioButton(QStringLiteral("r2"), rgKind);
  QPushButton* btnOK = new QPushButton(QStringLiteral("OK"), form.get());
  QCheckBox* cbxPaid = new QCheckBox(QStringLiteral("Paid"), form.get());
  QMenu* BlankMenu = new QMenu(form.get());
  QAction* miArchivate = BlankMenu->addAction(Q("В архив"));

  TestForm() {
    // This name is also the section looked up in the language file when the caller names none; the
    // component names set below are the part before the dot in its entries.
    form->setObjectName(QStringLiteral("fmIncomingMTF"));
    form->setWindowTitle(Q("Входящий"));
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    lblDate->setObjectName(QStringLiteral("lblDate"));
    edName->setObjectName(QStringLiteral("edName"));
    // A known number, so that the test can see that a MaxLength entry in the file leaves it alone.
    edName->setMaxLength(20);
    lbxServices->setObjectName(QStringLiteral("lbxServices"));
    lbxServices->addItems({QStringLiteral("one"), QStringLiteral("two")});
    cbCategory->setObjectName(QStringLiteral("cbCategory"));
    cbCategory->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    // Not the first item, so that a selection reset by replacing the items would be noticed.
    cbCategory->setCurrentIndex(1);
    mmNotes->setObjectName(QStringLiteral("mmNotes"));
    tbsPages->setObjectName(QStringLiteral("tbsPages"));
    for (const char* tab : {" Осн.поля", " Доп.поля", " История "}) tbsPages->addTab(Q(tab));
    pcPages->setObjectName(QStringLiteral("pcPages"));
    tsMainFields->setObjectName(QStringLiteral("tsMainFields"));
    tsHistory->setObjectName(QStringLiteral("tsHistory"));
    pcPages->addTab(tsMainFields, QStringLiteral("Main"));
    pcPages->addTab(tsHistory, QStringLiteral("History"));
    lvCalls->setObjectName(QStringLiteral("lvCalls"));
    lvCalls->setHeaderLabels({QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("c3")});
    lvTable->setObjectName(QStringLiteral("lvTable"));
    lvTable->setHorizontalHeaderLabels(
        {QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")});
    sbInfo->setObjectName(QStringLiteral("sbInfo"));
    sbInfo->addWidget(panel1);
    sbInfo->addWidget(panel2);
    rgKind->setObjectName(QStringLiteral("rgKind"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    cbxPaid->setObjectName(QStringLiteral("cbxPaid"));
    BlankMenu->setObjectName(QStringLiteral("BlankMenu"));
    BlankMenu->setTitle(QStringLiteral("Menu"));
    miArchivate->setObjectName(QStringLiteral("miArchivate"));
  }

  QStringList TreeHeaders() const {
    QStringList h;
    for (int i = 0; i < lvCalls->columnCount(); ++i) h << lvCalls->headerItem()->text(i);
    return h;
  }
  QStringList TableHeaders() const {
    QStringList h;
    // A header item is null for a column without a title; the constructor sets all three, which
    // makes the dereference valid.
    for (int i = 0; i < lvTable->columnCount(); ++i) h << lvTable->horizontalHeaderItem(i)->text();
    return h;
  }
  QStringList ListItems() const {
    QStringList items;
    for (int i = 0; i < lbxServices->count(); ++i) items << lbxServices->item(i)->text();
    return items;
  }
  QStringList ComboItems() const {
    QStringList items;
    for (int i = 0; i < cbCategory->count(); ++i) items << cbCategory->itemText(i);
    return items;
  }
  QStringList Tabs() const {
    QStringList tabs;
    for (int i = 0; i < tbsPages->count(); ++i) tabs << tbsPages->tabText(i);
    return tabs;
  }
  // Every text the form shows.
  QStringList AllTexts() const {
    // Compared before and after a translation to show that nothing changed. A component added to
    // the form has to be added here too, or a change to it goes unseen. Of the hints only that of
    // edName is included.
    return QStringList{form->windowTitle(), lblDate->text(),        edName->text(),
                       edName->toolTip(),   mmNotes->toPlainText(), pcPages->tabText(0),
                       pcPages->tabText(1), panel1->text(),         panel2->text(),
                       rgKind->title(),     radio1->text(),         radio2->text(),
                       btnOK->text(),       cbxPaid->text(),        BlankMenu->title(),
                       miArchivate->text()} +
           TreeHeaders() + TableHeaders() + ListItems() + ComboItems() + Tabs();
  }
};

class TranslateFormTest : public ::testing::Test {
 protected:
  // A language file in Windows-1251 (CharSet 204) from UTF-8 lines.
  void WriteLanguageFile(std::string_view utf8) { folder_.WriteLanguageFile(W(utf8)); }

  test::LanguageFolder folder_;
  TestForm f_;
};

TEST_F(TranslateFormTest, WithoutALanguageFileNothingChanges) {
  const QStringList before = f_.AllTexts();
  // The file does hold a translation for this form, but the setting is empty or names another
  // file. Unchanged texts thus show that the setting decides, not the mere presence of a file.
  folder_.WriteFile("lang.ini", "[fmIncomingMTF]\r\nCaption=Incoming\r\n[Messages]\r\n0057=X\r\n");
  for (const char* setting : {"", "missing.ini"}) {
    folder_.WriteSetting(setting);
    TranslateForm(f_.form.get());
    EXPECT_EQ(f_.AllTexts(), before) << setting;
    EXPECT_EQ(UiText(57), W("Отмена")) << setting;
    // The property is absent altogether, not 0, as long as no language file was read.
    EXPECT_FALSE(f_.form->property(kCharSetProperty).isValid());
  }
}

TEST_F(TranslateFormTest, PropertiesOfTheFormAndItsComponents) {
  // The entry for a missing component comes first, so stopping at it would lose the rest. cbxPaid
  // has two entries for the same label: Caption changes it and the later Text sets it back to
  // "Paid". The doubled backslash puts a literal \n into the file, which the translation turns
  // into a line break, and the quotes keep the outer spaces of "  Иванов  ".
  WriteLanguageFile(
      "[Common]\r\nCharSet=204\r\n"
      "[fmIncomingMTF]\r\n"
      "nosuch.Caption=skipped\r\n"
      "Caption=Входящий заказ\r\n"
      "LBLDATE.caption=Дата\r\n"
      "btnOK.Caption=Готово\r\n"
      "cbxPaid.Caption=Оплачен\r\n"
      "rgKind.Caption=Вид\r\n"
      "BlankMenu.Caption=Меню\r\n"
      "miArchivate.Caption=Архивировать\r\n"
      "tsHistory.Caption=История\r\n"
      "edName.Hint=Фамилия\r\n"
      "miArchivate.HINT=В архив\r\n"
      "edName.Text=\"  Иванов  \"\r\n"
      "mmNotes.Text=первая\\nвторая\r\n"
      "edName.PlaceholderText=фамилия\r\n"
      "cbxPaid.Text=\"Paid\"\r\n"
      "edName.MaxLength=5\r\n"
      "edName.Font=Arial\r\n"
      "edName.NoSuchProperty=x\r\n"
      "pnlHeader.=x\r\n");
  // Gives the font a known family, so that the Font=Arial entry would be seen if it took effect.
  f_.edName->setFont(QFont(QStringLiteral("Courier New")));
  TranslateForm(f_.form.get());

  struct Case {
    const char* what;
    std::function<QString()> actual;
    const char* expected;
  };
  // Other Qt properties are reached by name when they hold text, as placeholderText does. The
  // number and the font keep their earlier values, 20 and Courier New, despite their entries.
  const Case cases[] = {
      {"form caption", [&] { return f_.form->windowTitle(); }, "Входящий заказ"},
      {"label (names ignore case)", [&] { return f_.lblDate->text(); }, "Дата"},
      {"button", [&] { return f_.btnOK->text(); }, "Готово"},
      {"check box", [&] { return f_.cbxPaid->text(); }, "Paid"},
      {"group box", [&] { return f_.rgKind->title(); }, "Вид"},
      {"menu", [&] { return f_.BlankMenu->title(); }, "Меню"},
      {"menu action", [&] { return f_.miArchivate->text(); }, "Архивировать"},
      {"page of a page control", [&] { return f_.pcPages->tabText(1); }, "История"},
      {"other page", [&] { return f_.pcPages->tabText(0); }, "Main"},
      {"hint", [&] { return f_.edName->toolTip(); }, "Фамилия"},
      {"hint of an action", [&] { return f_.miArchivate->toolTip(); }, "В архив"},
      {"edit text, quotes removed", [&] { return f_.edName->text(); }, "  Иванов  "},
      {"memo text", [&] { return f_.mmNotes->toPlainText(); }, "первая\nвторая"},
      {"a Qt property", [&] { return f_.edName->placeholderText(); }, "фамилия"},
      {"a number property", [&] { return QString::number(f_.edName->maxLength()); }, "20"},
      {"an object property", [&] { return f_.edName->font().family(); }, "Courier New"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual(), Q(c.expected)) << c.what;
  }
}

TEST_F(TranslateFormTest, ListsReplaceExistingLinesOnly) {
  // Commas and blanks both separate items, quotes hold an item together and a doubled quote inside
  // them stands for one. The rgKind entry therefore reads as Yes "sure", No and Maybe, and the
  // last is dropped because the group has two buttons.
  WriteLanguageFile(
      "[fmIncomingMTF]\r\n"
      "lbxServices.Items=a,b,c\r\n"
      "cbCategory.Items=x, \"y, z\"\r\n"
      "mmNotes.Lines=first\r\n"
      "tbsPages.Tabs=Main,Extra,History,Fourth\r\n"
      "rgKind.Items=\"Yes \"\"sure\"\"\" No Maybe\r\n"
      "lvCalls.LVCOLUMNS=Name,Phone\r\n"
      "lvTable.LVCOLUMNS=\"Order no\",Time,Sum,Extra\r\n"
      "sbInfo.SBPANELS=Ready,\"Line 1, column 2\",more\r\n");
  TranslateForm(f_.form.get());
  // A list does not grow: the third item has no line to replace and is lost.
  EXPECT_EQ(f_.ListItems(), (QStringList{"a", "b"}));
  // A shorter list leaves the rest as it was: two items for three lines keep "C". The comma inside
  // the quotes does not split "y, z".
  EXPECT_EQ(f_.ComboItems(), (QStringList{"x", "y, z", "C"}));
  EXPECT_EQ(f_.cbCategory->currentIndex(), 1) << "the combo box keeps its selected index";
  EXPECT_EQ(f_.mmNotes->toPlainText(), QStringLiteral("first\nline 2"));
  EXPECT_EQ(f_.Tabs(), (QStringList{"Main", "Extra", "History"}));
  EXPECT_EQ(f_.radio1->text(), QStringLiteral("Yes \"sure\""));
  EXPECT_EQ(f_.radio2->text(), QStringLiteral("No"));
  EXPECT_EQ(f_.TreeHeaders(), (QStringList{"Name", "Phone", "c3"}));
  EXPECT_EQ(f_.TableHeaders(), (QStringList{"Order no", "Time", "Sum"}));
  EXPECT_EQ(f_.panel1->text(), QStringLiteral("Ready"));
  EXPECT_EQ(f_.panel2->text(), QStringLiteral("Line 1, column 2"));
}

TEST_F(TranslateFormTest, ListViewsAndStatusBarsTakeOnlyTheirOwnUpperCaseName) {
  // The entries below use lower-case list names, or Hint and Caption, which other components
  // accept. For list views, tables and status bars none of them may have an effect.
  const QStringList before = f_.AllTexts();
  WriteLanguageFile(
      "[fmIncomingMTF]\r\n"
      "lvCalls.lvcolumns=Name,Phone\r\n"
      "lvCalls.Hint=calls\r\n"
      "lvTable.Caption=table\r\n"
      "sbInfo.sbpanels=Ready\r\n"
      "sbInfo.Hint=status\r\n");
  TranslateForm(f_.form.get());
  EXPECT_EQ(f_.AllTexts(), before);
  // These two hints are not part of AllTexts, so they are checked separately.
  EXPECT_EQ(f_.lvCalls->toolTip(), QString());
  EXPECT_EQ(f_.sbInfo->toolTip(), QString());
}

TEST_F(TranslateFormTest, MessagesOfTheFileLoadTheInterfaceTexts) {
  // There is no section for the form here, and the messages load all the same. The four-digit key
  // is the number of the text: 0002 is UiText(2).
  WriteLanguageFile(
      "[Common]\r\nCharSet=204\r\n"
      "[Messages]\r\n"
      "0002=\"Другая сторона\"\r\n"
      "0059=Справка\\nнедоступна\r\n"
      "0060=Помощь\\tF1\r\n");
  TranslateForm(f_.form.get());
  EXPECT_EQ(UiText(2), W("Другая сторона"));
  // In an interface text \n becomes a carriage return and line feed, unlike in the memo, where the
  // test expects a plain line feed.
  EXPECT_EQ(UiText(59), W("Справка\r\nнедоступна"));
  EXPECT_EQ(UiText(60), W("Помощь\tF1"));
  // Translating opens the file and lets go of it before returning, so the next form starts from a
  // fresh read.
  EXPECT_EQ(OpenedLanguageFile(), nullptr) << "the form released the file";
}

TEST_F(TranslateFormTest, TheCharacterSetReachesTheFormAndTheControlsOnIt) {
  // Written as raw bytes, past the fixture's helper, because that one would encode the line as
  // Windows-1251. Only CharSet=161 makes these bytes read as the Greek title.
  folder_.WriteLanguageFile(
      "[Common]\r\nCharSet=161\r\n"
      "[fmIncomingMTF]\r\nCaption=\xC1\xE8\xDE\xED\xE1\r\n");  // Greek in Windows-1253
  TranslateForm(f_.form.get());
  EXPECT_EQ(f_.form->windowTitle(), Q("Αθήνα"));
  EXPECT_EQ(f_.form->property(kCharSetProperty).toInt(), 161);

  // A second translation of the same form must replace the stored 161 with 204, both for decoding
  // the caption and in the property.
  WriteLanguageFile("[Common]\r\nCharSet=204\r\n[fmIncomingMTF]\r\nCaption=Входящий\r\n");
  TranslateForm(f_.form.get());
  EXPECT_EQ(f_.form->windowTitle(), Q("Входящий"));
  // The form and three components placed directly on it. The casts give the list a single element
  // type, without which it could not be deduced.
  for (QWidget* w : {f_.form.get(), f_.pnlHeader, static_cast<QWidget*>(f_.edName),
                     static_cast<QWidget*>(f_.sbInfo)}) {
    EXPECT_EQ(w->property(kCharSetProperty).toInt(), 204) << w->objectName().toStdString();
  }
  EXPECT_FALSE(f_.lblDate->property(kCharSetProperty).isValid())
      << "a control inside a panel keeps its own";
}

TEST_F(TranslateFormTest, EachFormReadsTheFileAgain) {
  // Has the same object name as the first form, so both read the same section and differ only in
  // the file's content at the time.
  TestForm second;
  WriteLanguageFile("[fmIncomingMTF]\r\nCaption=First\r\n[Messages]\r\n0057=Cancel\r\n");
  TranslateForm(f_.form.get());
  WriteLanguageFile("[fmIncomingMTF]\r\nCaption=Second\r\n[Messages]\r\n0057=Abbrechen\r\n");
  // Rewriting the file changes nothing by itself; the texts loaded by the last translation stay
  // until another form is translated.
  EXPECT_EQ(UiText(57), "Cancel");
  TranslateForm(second.form.get());
  // The first form keeps its caption, while the interface texts, shared by both, follow the latest
  // file.
  EXPECT_EQ(f_.form->windowTitle(), QStringLiteral("First"));
  EXPECT_EQ(second.form->windowTitle(), QStringLiteral("Second"));
  EXPECT_EQ(UiText(57), "Abbrechen");
}

TEST_F(TranslateFormTest, SectionNamedByTheCallerOrByTheForm) {
  WriteLanguageFile(
      "[ShowListForm]\r\nCaption=Chooser\r\n"
      "[fmIncomingMTF]\r\nCaption=Incoming\r\n");
  // A section named by the caller replaces the one from the object name, and its case does not
  // matter: "showlistform" finds [ShowListForm].
  TranslateForm(f_.form.get(), "showlistform");
  EXPECT_EQ(f_.form->windowTitle(), QStringLiteral("Chooser"));

  QWidget unnamed;
  unnamed.setWindowTitle(QStringLiteral("unnamed"));
  TranslateForm(&unnamed);
  EXPECT_EQ(unnamed.windowTitle(), QStringLiteral("unnamed")) << "no name, no section";
  // A null form is accepted and leaves no language file open.
  TranslateForm(nullptr);
  EXPECT_EQ(OpenedLanguageFile(), nullptr);
}

TEST(TranslateProperty, AnswersWhetherAPropertyWasSet) {
  // Declared before its children so that it is destroyed after them. Each child then leaves its
  // parent in time; the other way round the form would delete objects that live on the stack.
  QWidget form;
  QLabel label(&form);
  QLineEdit edit(&form);
  QStatusBar bar(&form);
  QWidget panel(&form);
  struct Case {
    QObject* component;
    const char* property;
    bool set;
  };
  // Caption works on a label and a top-level window, but not on a line edit, a status bar or a
  // panel inside a form. Margin and readOnly exist but hold no text, so they answer false, as do
  // an empty name and a null component. SBPANELS answers true even though this bar has no panel to
  // change.
  const Case cases[] = {
      {&label, "Caption", true},  {&label, "text", true},    {&label, "Hint", true},
      {&label, "Items", false},   {&label, "Margin", false}, {&label, "", false},
      {&edit, "Caption", false},  {&edit, "Text", true},     {&edit, "inputMask", true},
      {&edit, "readOnly", false}, {&bar, "SBPANELS", true},  {&bar, "Caption", false},
      {&panel, "Caption", false}, {&form, "Caption", true},  {nullptr, "Caption", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TranslateProperty(c.component, QString::fromLatin1(c.property), QStringLiteral("x")),
              c.set)
        << c.property;
  }
}

}  // namespace
}  // namespace pt
