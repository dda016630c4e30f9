// Field entry against the SQLite reference host's directory: leaving the code field with a code
// that has one settlement, from the Tab key to the refreshed form, beside the directory query the
// exit handler asks (its own time: the query record through the host and SQLite). Budget for the
// key: under 5 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <QApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "exchange/exchange_db.h"
#include "exchange/query_answerer.h"
#include "fixtures/fake_host.h"
#include "forms/incoming_form.h"
#include "incoming/directory.h"
#include "incoming/incoming_mtf.h"
#include "ui/edits.h"
#include "ui/qt_text.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_field_entry";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static QApplication app(argc, argv);
  return app;
}

// The sample exchange in a temporary database, answering the module's queries in process.
class Directory {
 public:
  Directory()
      : path_(std::filesystem::temp_directory_path() /
              ("pt_bench_field_entry_" + std::to_string(getpid()) + ".db")),
        db_(pt::host::ExchangeDb::Create(path_.string())) {
    db_.CreateSample();
    answerer_.emplace(db_);
    host_.On(PT_REQ_QUERY,
             [this](uint32_t, uint8_t* record) { return answerer_->AnswerQuery(record) ? 1 : 0; });
  }
  ~Directory() { std::filesystem::remove(path_); }

 private:
  std::filesystem::path path_;
  pt::host::ExchangeDb db_;
  std::optional<pt::host::QueryAnswerer> answerer_;
  pt::fake::FakeHost host_;
};

void BM_SettlementByCodeQuery(benchmark::State& state) {
  Directory directory;
  std::vector<std::string> names;
  pt::tSettlementDetails details;
  for (auto _ : state) {
    if (pt::FindSettlementByCode(0, "8812", &names, &details) != 0 || names.size() != 2) {
      state.SkipWithError("the directory did not answer");
      break;
    }
  }
}
BENCHMARK(BM_SettlementByCodeQuery)->Unit(benchmark::kMicrosecond);

void BM_CodeFieldLeftByTab(benchmark::State& state) {
  App();
  Directory directory;
  pt::TfmIncomingMTF form(&pt::IncomingMTFClass());
  auto blank = std::make_shared<pt::tIncomingMTF>(100, 0, -1);
  form.SetBlank(blank.get());
  QApplication::setActiveWindow(&form);
  QApplication::processEvents();
  for (auto _ : state) {
    state.PauseTiming();
    form.edSourceCode->setFocus(Qt::OtherFocusReason);
    blank->FSourceCode.clear();
    form.edSourceCode->setText(QStringLiteral("8112"));  // one settlement: ПСКОВ
    form.edSourceCode->setModified(true);
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    state.ResumeTiming();
    QApplication::sendEvent(form.edSourceCode, &tab);
    state.PauseTiming();
    if (blank->FSourcePlace.empty()) state.SkipWithError("the code was not completed");
    state.ResumeTiming();
  }
  form.SetBlank(nullptr);
}
BENCHMARK(BM_CodeFieldLeftByTab)->Unit(benchmark::kMicrosecond);

}  // namespace
