// Scenario files of the reference host: any JSON runs step by step against a workstation with
// the sample exchange, and every error is reported in the run's summary, never thrown. Nested
// repeats are cut to four rounds in all (a long run is the soak's business, not the parser's). The
// workstation and its database are made anew every few hundred inputs, so memory stays flat.
// While a scenario runs, the process's wall clock shows the scenario's time, which its talks and
// waits move by minutes in a millisecond; libFuzzer times each input on that clock, so its time
// limit is turned off here and the watchdog, on the monotonic clock, stops a hung input instead.
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "exchange/exchange_db.h"
#include "exchange/workstation.h"
#include "link/harness.h"
#include "scenario/scenario_runner.h"
#include "watchdog.h"

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:libQt6Core\nleak:libQt6Gui\nleak:libQt6Widgets\n"
         "leak:libglib-2.0\nleak:libdbus-1\nleak:libxcb\nleak:libX11\n";
}

namespace {

using pt::host::ExchangeDb;
using pt::host::Workstation;

// Repeats cut so that all the rounds of nested repeats come to four at most, talks and waits to
// 65 seconds: each second of a talk is a timer tick through the module and the database, and a
// longer talk repeats what the first minute's end reaches. (Repeats cut only to two each, eight
// levels deep, made 256 rounds of talks: over a minute for one input.)
void CutRepeats(nlohmann::json& j, int depth, int64_t roundsAbove) {
  constexpr int64_t kMaxAllRounds = 4;
  if (depth > 64) return;
  if (j.is_object()) {
    int64_t rounds = roundsAbove;
    if (auto times = j.find("times"); times != j.end() && times->is_number()) {
      const int64_t allowed = std::max<int64_t>(kMaxAllRounds / roundsAbove, 1);
      if (!(times->get<double>() <= static_cast<double>(allowed))) *times = allowed;
      if (times->is_number_integer()) rounds *= std::max<int64_t>(times->get<int64_t>(), 1);
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "times") continue;
      if (it.key() == "seconds" && it.value().is_number()) {
        if (!(it.value().get<double>() <= 65)) it.value() = 65;
      } else {
        CutRepeats(it.value(), depth + 1, rounds);
      }
    }
  } else if (j.is_array()) {
    for (auto& e : j) CutRepeats(e, depth + 1, roundsAbove);
  }
}

struct Bench {
  std::optional<ExchangeDb> db;
  std::optional<Workstation> ws;
  int runs = 0;
};

void Stop(Bench& b) {
  if (b.ws) b.ws->Stop();
  b.ws.reset();
  b.db.reset();
}

Bench& Ready() {
  static Bench bench;
  static bool once = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const auto folder =
        std::filesystem::temp_directory_path() / ("pt_fuzz_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("PT_HOST_EXE", (folder / "pt-host").c_str(), 1);
    // The module stays loaded for the whole run, across workstations.
    dlopen(pt::host::ModuleLibrary::DefaultModulePath().c_str(), RTLD_NOW);
    return true;
  }();
  (void)once;
  if (bench.ws && ++bench.runs % 256 == 0) Stop(bench);
  if (!bench.ws) {
    bench.db.emplace(ExchangeDb::Create(":memory:"));
    bench.db->CreateSample();
    bench.ws.emplace(*bench.db, pt::host::ModuleLibrary::DefaultModulePath());
    bench.ws->templateDir = PT_TEMPLATE_DIR;
    if (!bench.ws->Start().ok) __builtin_trap();
    // After every start, so that at exit the module stops before anything Qt set up so far (a
    // restart sets up more) is torn down; the handlers registered earlier find it stopped.
    atexit([] {
      Stop(bench);
      std::error_code ignored;
      std::filesystem::remove_all(
          std::filesystem::temp_directory_path() / ("pt_fuzz_" + std::to_string(getpid())),
          ignored);
    });
  }
  return bench;
}

}  // namespace

// "-timeout=0" after the command line's flags, so that it wins over any -timeout there.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  args.assign(*argv, *argv + *argc);
  static char noTimeLimit[] = "-timeout=0";
  args.push_back(noTimeLimit);
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size()) - 1;
  *argv = args.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nlohmann::json scenario = nlohmann::json::parse(data, data + size, nullptr, false);
  if (scenario.is_discarded()) return 0;
  pt::fuzz::Watchdog::Begin(data, size);
  CutRepeats(scenario, 0, 1);
  Bench& b = Ready();
  std::ostringstream narration;
  pt::host::ScenarioRunner runner(*b.ws, narration, true);
  const pt::host::RunSummary summary = runner.Run(scenario, "fuzz.json");
  if (summary.broken && summary.error.empty()) __builtin_trap();
  if (!b.ws->Running()) Stop(b);  // a scenario may stop the module
  pt::fuzz::Watchdog::End();
  return 0;
}
