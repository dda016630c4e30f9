// Opening the list chooser with n lines and answering it at once: the window is built, placed and
// filled, shown modally, selects its first line on activation and closes on Enter. Budget for
// 1,000 lines: under 16 ms (one frame).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <string>
#include <vector>

#include "ui/fonts.h"
#include "ui/list_chooser.h"

namespace pt {
namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_chooser";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto* a = new QApplication(argc, argv);
    InstallFontSubstitutions();
    return a;
  }();
  return *app;
}

// Settlement lines as the place lookup shows them: a name padded to 25 places and a code.
std::vector<std::string> SettlementLines(int count) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::string name = "SETTLEMENT " + std::to_string(i);
    name.resize(25, ' ');
    lines.push_back(name + " " + std::to_string(4950000 + i));
  }
  return lines;
}

void AnswerWithEnter() {
  QTimer::singleShot(0, [] {
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeModalWidget();
    if (target == nullptr) return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
  });
}

void BM_ChooseFromList(benchmark::State& state) {
  App();
  QWidget window;
  window.setGeometry(100, 100, 444, 369);
  auto* edit = new QLineEdit(&window);
  edit->setGeometry(20, 40, 200, 18);
  window.show();
  const std::vector<std::string> lines = SettlementLines(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    AnswerWithEnter();
    const int32_t chosen = ChooseFromList(edit, edit->height(), 0, kWidthOfWidestLine, 0, lines, 0);
    benchmark::DoNotOptimize(chosen);
    if (chosen != 0) state.SkipWithError("the chooser did not answer with the first line");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChooseFromList)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ChooseManyFromList(benchmark::State& state) {
  App();
  QWidget window;
  window.setGeometry(100, 100, 444, 369);
  auto* list = new QLineEdit(&window);
  list->setGeometry(20, 300, 200, 50);
  window.show();
  std::vector<tMarkedLine> lines;
  for (const std::string& text : SettlementLines(static_cast<int>(state.range(0)))) {
    lines.push_back({text, 0});
  }
  for (auto _ : state) {
    AnswerWithEnter();
    const bool confirmed = ChooseManyFromList(list, 0, 0, kWidthOfAnchor, kHeightAbove, lines);
    if (!confirmed) state.SkipWithError("the chooser was not confirmed");
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChooseManyFromList)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pt
