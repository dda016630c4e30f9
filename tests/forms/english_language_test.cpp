// The English language file shipped with the module (lang/English.lng): Windows-1252 text of
// character set 0 holding every interface text, and, once the host's settings file
// names it, no Russian text left in any window of the module: the editing forms, the list chooser
// and the message dialogs. The windows are walked whole, so a component added later is covered.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSet>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "fixtures/fake_host.h"
#include "fixtures/language_folder.h"
#include "forms/custom_form.h"
#include "forms/incoming_form.h"
#include "incoming/incoming_mtf.h"
#include "module/descriptor.h"
#include "platform/ini_file.h"
#include "support/charset.h"
#include "support/comma_list.h"
#include "support/cp1251.h"
#include "support/language_file.h"
#include "support/message_dialog.h"
#include "support/ui_texts.h"
#include "ui/list_chooser.h"
#include "ui/message_form.h"
#include "ui/translate.h"

namespace pt {
namespace {

const std::filesystem::path kEnglishFile = std::filesystem::path(PT_LANG_DIR) / "English.lng";

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A Russian letter, or the numero sign that only Russian texts use.
bool IsRussian(const QString& text) {
  for (const QChar c : text) {
    if (c.script() == QChar::Script_Cyrillic || c == QChar(0x2116)) return true;
  }
  return false;
}

QString Where(const QObject* object, const char* what) {
  const QString name = object->objectName().isEmpty()
                           ? QString::fromLatin1(object->metaObject()->className())
                           : object->objectName();
  return name + QLatin1Char('.') + QLatin1String(what);
}

// Every text a window shows or may show: window titles, tool tips, label, button and group box
// captions, tabs, list and combo items, column titles, menus and their items.
std::vector<std::pair<QString, QString>> VisibleTexts(QWidget* window) {
  std::vector<std::pair<QString, QString>> texts;
  auto add = [&texts](const QObject* o, const char* what, const QString& text) {
    if (!text.isEmpty()) texts.emplace_back(Where(o, what), text);
  };
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  widgets.prepend(window);
  QSet<QAction*> actions;
  for (QAction* a : window->findChildren<QAction*>()) actions.insert(a);
  for (QWidget* w : widgets) {
    if (w->isWindow()) add(w, "windowTitle", w->windowTitle());
    add(w, "toolTip", w->toolTip());
    add(w, "statusTip", w->statusTip());
    add(w, "whatsThis", w->whatsThis());
    for (QAction* a : w->actions()) actions.insert(a);
    if (auto* label = qobject_cast<QLabel*>(w)) add(w, "text", label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) add(w, "text", button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) add(w, "title", group->title());
    if (auto* menu = qobject_cast<QMenu*>(w)) add(w, "title", menu->title());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
      add(w, "placeholderText", edit->placeholderText());
    if (auto* bar = qobject_cast<QTabBar*>(w)) {
      for (int i = 0; i < bar->count(); ++i) {
        add(w, "tabText", bar->tabText(i));
        add(w, "tabToolTip", bar->tabToolTip(i));
      }
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) add(w, "tabText", tabs->tabText(i));
    }
    if (auto* list = qobject_cast<QListWidget*>(w)) {
      for (int i = 0; i < list->count(); ++i) add(w, "item", list->item(i)->text());
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
      for (int i = 0; i < view->model()->columnCount(); ++i) {
        add(w, "column", view->model()->headerData(i, Qt::Horizontal).toString());
      }
    }
    if (auto* box = qobject_cast<QComboBox*>(w)) {
      for (int i = 0; i < box->count(); ++i) add(w, "item", box->itemText(i));
    }
  }
  for (QAction* a : actions) {
    add(a, "text", a->text());
    add(a, "toolTip", a->toolTip());
    add(a, "statusTip", a->statusTip());
  }
  return texts;
}

// "component.property: text" of every visible text with a Russian letter.
std::vector<std::string> RussianTexts(QWidget* window) {
  std::vector<std::string> russian;
  for (const auto& [where, text] : VisibleTexts(window)) {
    if (IsRussian(text)) russian.push_back((where + QStringLiteral(": ") + text).toStdString());
  }
  return russian;
}

// The printf conversions of a format text, in order ("%4d", "%2.2d").
std::vector<std::string> Conversions(const std::string& text) {
  static const std::regex kConversion("%[-+ #0]*[0-9]*(\\.[0-9]+)?[a-zA-Z%]");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kConversion);
       it != std::sregex_iterator(); ++it) {
    found.push_back(it->str());
  }
  return found;
}

// The accelerator of a caption: the character after a single '&' (upper case), or none.
QChar Accelerator(const QString& caption) {
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != QLatin1Char('&')) continue;
    if (caption[i + 1] != QLatin1Char('&')) return caption[i + 1].toUpper();
    ++i;  // "&&" is a literal ampersand
  }
  return {};
}

// The captions the Alt search of the forms looks at, by component name.
std::map<QString, QString> AcceleratorCaptions(QWidget* form) {
  std::map<QString, QString> captions;
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty()) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) captions[w->objectName()] = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
      captions[w->objectName()] = button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) captions[w->objectName()] = group->title();
  }
  return captions;
}

class EnglishLanguage : public ::testing::Test {
 protected:
  void SetUp() override {
    savedClass_ = ModuleDescriptor().BlankClass;
    ModuleDescriptor().BlankClass = &IncomingMTFClass();
  }
  void TearDown() override { ModuleDescriptor().BlankClass = savedClass_; }

  // The host's settings file names the shipped English file.
  void UseEnglish() const { folder_.WriteSetting(kEnglishFile.string()); }

  // What the module does at start: the interface texts from the language file.
  static void LoadTexts() {
    LoadUiTexts();
    CloseLanguageFile();
  }

  test::LanguageFolder folder_;
  fake::FakeHost host_;
  const tBlankClass* savedClass_ = nullptr;
};

TEST_F(EnglishLanguage, TheFileIsWindows1252OfTheAnsiCharacterSet) {
  const std::string bytes = ReadBytes(kEnglishFile);
  ASSERT_FALSE(bytes.empty()) << kEnglishFile;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Bytes Windows-1252 leaves undefined, and letters from 0xC0 up: Cyrillic letters of a file
    // saved in Windows-1251 (the English texts need no letters beyond ASCII).
    const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    EXPECT_FALSE(b == 0 || undefined || b >= 0xC0) << "byte " << int(b) << " at offset " << i;
  }
  EXPECT_EQ(IniFile::FromText(bytes).ReadString("Common", "CharSet", ""), "0");
  const tLanguageFile file = tLanguageFile::FromText(bytes);
  EXPECT_EQ(file.CharSet(), kAnsiCharSet);
  EXPECT_EQ(CodePageOfCharSet(file.CharSet()), 1252);

  // Every interface text is in the file, and survives the module's Windows-1251 texts.
  for (int i = 1; i <= kUiTextCount; ++i) {
    const std::optional<std::string>& value = file.Message(i);
    ASSERT_TRUE(value.has_value()) << "no key " << i << " in [Messages]";
    const std::string text = UnescapeText(*value);
    EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(text)), text) << "entry " << i;
  }
}

TEST_F(EnglishLanguage, EveryInterfaceTextIsEnglishAndKeepsItsForm) {
  UseEnglish();
  LoadTexts();
  for (int i = 1; i <= kUiTextCount; ++i) {
    const std::string russian(DefaultUiText(i));
    const std::string& english = UiText(i);
    EXPECT_FALSE(IsRussian(QString::fromStdString(Cp1251ToUtf8(english))))
        << "entry " << i << ": " << Cp1251ToUtf8(english);
    EXPECT_EQ(english.empty(), russian.empty())
        << "entry " << i << " is empty in one language only";
    EXPECT_EQ(Conversions(english), Conversions(russian)) << "the format of entry " << i;
    const bool russianAccelerator = !Accelerator(QString::fromStdString(russian)).isNull();
    EXPECT_EQ(!Accelerator(QString::fromStdString(english)).isNull(), russianAccelerator)
        << "the accelerator of entry " << i;
  }
  // The categories, by the saved category index: five distinct names without blanks or commas.
  const std::vector<std::string> categories = SplitCommaList(UiText(14));
  ASSERT_EQ(categories.size(), static_cast<size_t>(kCategoryCount)) << UiText(14);
  EXPECT_EQ(JoinCommaList(categories), UiText(14)) << "an item would need quotes";
  for (int i = 0; i < kCategoryCount; ++i) {
    EXPECT_FALSE(categories[static_cast<size_t>(i)].empty());
    EXPECT_EQ(FindInCommaList(categories, categories[static_cast<size_t>(i)]), i)
        << "category " << i << " is not told apart";
  }
}

// A window of the module, created as the module creates it.
struct WindowCase {
  const char* name;
  bool translatedByItsSection;  // its texts come from a section of the file, not from UiTexts
  std::function<std::unique_ptr<QWidget>()> create;
};

std::unique_ptr<QWidget> MessageDialogOf(MsgDlgType type) {
  constexpr MsgDlgButtons kEveryButton = (1u << kMsgDlgButtonCount) - 1;
  return BuildMessageDialog("Archive the blank?", type, kEveryButton, 0, kMrNone);
}

const WindowCase kWindows[] = {
    {"fmIncomingMTF", true, [] { return std::make_unique<TfmIncomingMTF>(&IncomingMTFClass()); }},
    {"fmCustomMTF", true, [] { return std::make_unique<TfmCustomMTF>(&IncomingMTFClass()); }},
    {"ShowListForm", true, [] { return std::make_unique<TShowListForm>(); }},
    {"warning", false, [] { return MessageDialogOf(MsgDlgType::kWarning); }},
    {"error", false, [] { return MessageDialogOf(MsgDlgType::kError); }},
    {"information", false, [] { return MessageDialogOf(MsgDlgType::kInformation); }},
    {"confirmation", false, [] { return MessageDialogOf(MsgDlgType::kConfirmation); }},
    {"custom", false, [] { return MessageDialogOf(MsgDlgType::kCustom); }},
};

TEST_F(EnglishLanguage, NoWindowShowsRussianText) {
  // Without the file the same walk finds the Russian texts: it sees what the windows show.
  std::vector<std::string> russianDefaults;
  for (const WindowCase& w : kWindows) {
    const std::vector<std::string> found = RussianTexts(w.create().get());
    russianDefaults.insert(russianDefaults.end(), found.begin(), found.end());
  }
  EXPECT_FALSE(russianDefaults.empty());

  UseEnglish();
  LoadTexts();
  for (const WindowCase& w : kWindows) {
    const std::unique_ptr<QWidget> window = w.create();
    EXPECT_EQ(RussianTexts(window.get()), std::vector<std::string>()) << w.name;
    if (w.translatedByItsSection) {
      EXPECT_EQ(window->property(kCharSetProperty).toInt(), kAnsiCharSet) << w.name;
    }
  }
}

TEST_F(EnglishLanguage, AnOrderShownInTheFormIsEnglishToo) {
  UseEnglish();
  LoadTexts();
  TfmIncomingMTF form(&IncomingMTFClass());
  const auto blank = std::make_shared<tIncomingMTF>(100, 7, -1);
  form.SetBlank(blank.get());
  ASSERT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Incoming"));
  EXPECT_EQ(form.lblPaymType->text(), QStringLiteral("Incoming"));
  EXPECT_EQ(RussianTexts(&form), std::vector<std::string>());
  form.SetBlank(nullptr);
  // What crosses the boundary keeps the type's own name.
  EXPECT_EQ(std::string(IncomingMTFClass().GetTypeName()), Utf8ToCp1251("Входящий"));
}

TEST_F(EnglishLanguage, AcceleratorsStayAndDifferOnEachPage) {
  const auto russianForm = std::make_unique<TfmIncomingMTF>(&IncomingMTFClass());
  const std::map<QString, QString> russian = AcceleratorCaptions(russianForm.get());
  UseEnglish();
  const auto form = std::make_unique<TfmIncomingMTF>(&IncomingMTFClass());
  const std::map<QString, QString> english = AcceleratorCaptions(form.get());

  for (const auto& [name, caption] : russian) {
    const QChar key = Accelerator(english.at(name));
    EXPECT_EQ(!key.isNull(), !Accelerator(caption).isNull()) << name.toStdString();
    if (!key.isNull()) {
      EXPECT_TRUE(key.isLetterOrNumber() && key.unicode() < 0x80)
          << name.toStdString() << ": " << english.at(name).toStdString();
    }
  }
  // The Alt search covers the header and the page on show.
  for (QWidget* page : {form->tsMainFields, form->tsAddFields, form->tsHistory}) {
    std::map<QChar, QString> owners;
    for (const auto& [name, caption] : english) {
      const QChar key = Accelerator(caption);
      if (key.isNull()) continue;
      QWidget* w = form->findChild<QWidget*>(name);
      if (form->pcPages->isAncestorOf(w) && !page->isAncestorOf(w)) continue;
      const auto [it, added] = owners.emplace(key, name);
      EXPECT_TRUE(added) << "Alt+" << QString(key).toStdString() << ": " << it->second.toStdString()
                         << " and " << name.toStdString() << " on "
                         << page->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace pt
