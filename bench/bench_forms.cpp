// The editing form: binding a blank and painting the form, with an empty history against one of
// 1,000 entries (one frame at 60 Hz is 16 ms), and a whole module start (the application object
// and the hidden form included) against a start into a host's running application.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <cstdlib>
#include <memory>

#include "forms/incoming_form.h"
#include "incoming/incoming_mtf.h"
#include "link/harness.h"
#include "support/cp1251.h"

namespace {

// Starts the module (timed) and stops it (not timed) again and again.
void StartAndStop(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  pt::host::Harness host;
  for (auto _ : state) {
    if (host.Initialize() != 1) state.SkipWithError("start failed");
    state.PauseTiming();
    host.Finalize();
    state.ResumeTiming();
  }
}

void BM_ModuleStartOwnApplication(benchmark::State& state) {
  StartAndStop(state);
}
// First: the process has no application yet, so the module makes its own every time.
BENCHMARK(BM_ModuleStartOwnApplication)->Unit(benchmark::kMillisecond)->Iterations(20);

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_forms";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

void BM_ModuleStartHostApplication(benchmark::State& state) {
  App();
  StartAndStop(state);
}
BENCHMARK(BM_ModuleStartHostApplication)->Unit(benchmark::kMillisecond);

void BM_BindAndPaint(benchmark::State& state) {
  App();
  pt::TfmIncomingMTF form(&pt::IncomingMTFClass());
  auto blank = pt::IncomingMTFClass().Create(0, 0, -1);
  const double day = 46000;  // August 2025
  for (int64_t i = 0; i < state.range(0); ++i) {
    blank->FHistory.Add(pt::Utf8ToCp1251("Присоединен вызов [Канал=12,АОН=4951234567]"),
                        day + static_cast<double>(i) / 300.0);
  }
  QPixmap canvas(form.size());
  for (auto _ : state) {
    form.SetBlank(blank.get());
    form.SelectPage(2);
    form.render(&canvas);
    state.PauseTiming();
    form.SetBlank(nullptr);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BindAndPaint)->Arg(0)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
