// TranslateForm on a form of n components with a language file that translates every text of it
// (the form's caption, each component's caption and hint, list items and column titles, and the
// hundred interface texts), beside the same form with no language file. The file is read from disk
// and converted from its code page on every call, as for every form the module creates.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "support/cp1251.h"
#include "support/language_file.h"
#include "support/ui_texts.h"
#include "ui/fonts.h"
#include "ui/translate.h"

namespace pt {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_ui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    auto* a = new QApplication(argc, argv);
    InstallFontSubstitutions();
    return a;
  }();
  return *app;
}

// A host folder whose settings file names the language file (or none).
class HostFolder {
 public:
  HostFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("pt_bench_ui_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(path_);
    setenv("PT_HOST_EXE", (path_ / "host").c_str(), 1);
  }
  ~HostFolder() {
    CloseLanguageFile();
    ResetUiTexts();
    unsetenv("PT_HOST_EXE");
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  void Write(const std::string& languageFile) const {
    std::ofstream(path_ / "lang.ini", std::ios::binary) << languageFile;
    std::ofstream(path_ / "host.ini", std::ios::binary)
        << "[Language]\r\nFile=" << (languageFile.empty() ? "" : "lang.ini") << "\r\n";
  }

 private:
  std::filesystem::path path_;
};

// A form of n components, a quarter each labels, edits, buttons and lists (list boxes, combo
// boxes and list views in turn), and the language file that translates all their texts.
struct Form {
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  std::string languageFile;

  explicit Form(int n) {
    form->setObjectName(QStringLiteral("fmIncomingMTF"));
    std::string section = "[fmIncomingMTF]\r\nCaption=" + Utf8ToCp1251("Входящий заказ") + "\r\n";
    const std::string caption = Utf8ToCp1251("Надпись");
    const std::string hint = Utf8ToCp1251("Подсказка\\nвторая строка");
    const std::string items = Utf8ToCp1251("первый,второй,\"третий, последний\"");
    for (int i = 0; i < n; ++i) {
      const QString name = QStringLiteral("c%1").arg(i);
      const std::string key = "c" + std::to_string(i);
      QWidget* w = nullptr;
      switch (i % 4) {
        case 0:
          w = new QLabel(QStringLiteral("label"), form.get());
          break;
        case 1:
          w = new QLineEdit(form.get());
          section += key + ".Text=" + caption + "\r\n";
          break;
        case 2:
          w = new QPushButton(QStringLiteral("button"), form.get());
          break;
        default:
          w = MakeList(i);
          section += key + (i % 12 == 11 ? ".LVCOLUMNS=" : ".Items=") + items + "\r\n";
          break;
      }
      w->setObjectName(name);
      if (i % 4 != 1 && i % 4 != 3) section += key + ".Caption=" + caption + "\r\n";
      if (i % 12 != 11) section += key + ".Hint=" + hint + "\r\n";
    }
    std::string messages = "[Messages]\r\n";
    for (int i = 1; i <= kUiTextCount; ++i) {
      char key[8];
      std::snprintf(key, sizeof key, "%04d", i);
      messages += std::string(key) + "=\"" + Utf8ToCp1251("Текст ") + std::to_string(i) + "\"\r\n";
    }
    languageFile = "[Common]\r\nCharSet=204\r\n" + messages + section;
  }

  QWidget* MakeList(int i) {
    switch (i % 12) {
      case 3: {
        auto* list = new QListWidget(form.get());
        list->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        return list;
      }
      case 7: {
        auto* box = new QComboBox(form.get());
        box->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        return box;
      }
      default: {
        auto* view = new QTreeWidget(form.get());
        view->setHeaderLabels({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        return view;
      }
    }
  }
};

void BM_TranslateForm(benchmark::State& state) {
  App();
  HostFolder host;
  Form form(static_cast<int>(state.range(0)));
  host.Write(form.languageFile);
  for (auto _ : state) {
    TranslateForm(form.form.get());
  }
  if (form.form->windowTitle() != QString::fromUtf8("Входящий заказ")) {
    state.SkipWithError("the form was not translated");
  }
  state.counters["file_bytes"] = static_cast<double>(form.languageFile.size());
}
BENCHMARK(BM_TranslateForm)->Arg(10)->Arg(100)->Arg(400)->Unit(benchmark::kMillisecond);

void BM_TranslateFormWithoutLanguageFile(benchmark::State& state) {
  App();
  HostFolder host;
  Form form(static_cast<int>(state.range(0)));
  host.Write("");
  for (auto _ : state) {
    TranslateForm(form.form.get());
  }
}
BENCHMARK(BM_TranslateFormWithoutLanguageFile)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pt
