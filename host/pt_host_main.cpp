// pt-host: the reference host. It plays the operator workstation around the module:
//   pt-host demo                       a whole incoming order against a fresh sample database
//   pt-host run SCENARIO.json --db FILE  the steps of a scenario file against a database
//   pt-host db init FILE               a new exchange database with the sample exchange
//   pt-host demo scenario              prints the demo's scenario, a start for scenarios of one's
//   own
//   pt-host panel NAME                 an information-panel template of the module, filled with a
//   calling point's account, as UTF-8 HTML (--width 800|1024|1280, --account ID, --db FILE)
// Options: --module PATH (the module library), --quiet (no narration), --keep (demo: keep its
// folder).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "code_names.h"
#include "demo_scenario.h"
#include "exchange_db.h"
#include "money_text.h"
#include "panel_command.h"
#include "scenario_runner.h"
#include "workstation.h"

namespace {

namespace fs = std::filesystem;
using namespace pt::host;

// Filled by main for whichever command runs, so an option the command has no use for is accepted
// and ignored. Width and account stay text until Panel checks them, which lets a bad value end in
// a message and exit code 2.
struct Options {
  std::vector<std::string> args;
  std::string module = ModuleLibrary::DefaultModulePath();
  std::string db;
  bool quiet = false;
  bool keep = false;
  std::string width = "1024";
  std::string account = "1";
};

void Usage() {
  std::fprintf(stderr,
               "usage: pt-host demo [--module PATH] [--keep]\n"
               "       pt-host run SCENARIO.json --db FILE [--module PATH] [--quiet]\n"
               "       pt-host db init FILE\n"
               "       pt-host demo scenario\n"
               "       pt-host panel NAME [--width 800|1024|1280] [--account ID] [--db FILE]\n");
}

// Has no failure path of its own: an exception from the database goes up to main, which prints it
// and exits with 1.
int DbInit(const std::string& path) {
  auto db = ExchangeDb::Create(path);
  db.CreateSample();
  std::printf("%s: exchange database created with the sample exchange (schema %d)\n", path.c_str(),
              ExchangeDb::kSchemaVersion);
  return 0;
}

// Loads and starts the module; prints what happened.
bool StartModule(Workstation& ws, const std::string& module, bool narrate) {
  const SendResult started = ws.Start();
  if (narrate) {
    std::printf("Module %s\n", module.c_str());
    std::printf("PT_Initialize: %s (%s), blank type %d \"%s\"\n",
                started.ok ? "started" : "refused", ResultCodeName(started.rc).c_str(), ws.TypeId(),
                ws.TypeName().c_str());
  }
  // Printed whether or not narrate is set, so a --quiet run still explains its exit code 1.
  if (!started.ok) {
    std::fprintf(stderr, "pt-host: the module did not start (%s)\n",
                 ResultCodeName(started.rc).c_str());
  }
  return started.ok;
}

// Stops the module in quiet runs too; narrate decides just the printing. Callers run it before
// Report, so the check totals come last on the screen.
void Finish(Workstation& ws, bool narrate) {
  const SendResult stopped = ws.Stop();
  if (!narrate) return;
  std::printf("\nPT_Finalize: %s (%s)\n", stopped.ok ? "stopped" : "refused",
              ResultCodeName(stopped.rc).c_str());
  std::printf("Time inside the module %.3f ms, inside the host's answers %.3f ms\n",
              ws.ModuleSeconds() * 1000.0, ws.HostSeconds() * 1000.0);
  if (!ws.operatorMessages.empty()) {
    std::printf("Messages the module showed the operator:\n");
    for (const std::string& m : ws.operatorMessages) std::printf("  \"%s\"\n", m.c_str());
  }
}

// Turns a summary into the exit code. The error text has two roles: the reason when the run broke
// off, otherwise the first failed check. A run of 12 steps with 1 failed check prints its totals
// and returns 1; a broken run returns 1 without totals.
int Report(const RunSummary& summary) {
  if (summary.broken) {
    std::fprintf(stderr, "pt-host: %s\n", summary.error.c_str());
    return 1;
  }
  std::printf("\n%d steps, %d failed checks\n", summary.steps, summary.failedChecks);
  if (summary.failedChecks > 0) {
    std::fprintf(stderr, "pt-host: first failed check: %s\n", summary.error.c_str());
    return 1;
  }
  return 0;
}

int Demo(const Options& o) {
  // The process id in the folder name keeps two demos running at the same time from sharing a
  // database.
  const fs::path dir = fs::temp_directory_path() / ("pt-host-demo-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // The module keeps its log beside the host's executable: here, the demo's folder.
  setenv("PT_HOST_EXE", (dir / "pt-host").c_str(), 1);
  const std::string dbPath = (dir / "exchange.db").string();
  int rc = 0;
  {
    // The inner block ends the lives of runner, ws and db before the folder is removed below.
    // Destruction runs in reverse order, so the workstation goes before the database it was built
    // on.
    auto db = ExchangeDb::Create(dbPath);
    db.CreateSample();
    std::printf("Sample exchange database: %s\n", dbPath.c_str());
    Workstation ws(db, o.module);
    if (!StartModule(ws, o.module, true)) return 1;
    ScenarioRunner runner(ws, std::cout, true);
    const RunSummary summary = runner.Run(nlohmann::json::parse(kDemoScenario), "demo");
    Finish(ws, true);
    // Kept in rc instead of returned at once, because the folder still has to be dealt with after
    // the block.
    rc = Report(summary);
  }
  if (o.keep) {
    std::printf("The demo's folder (database, module log) is kept: %s\n", dir.c_str());
  } else {
    fs::remove_all(dir);
  }
  return rc;
}

int Run(const Options& o) {
  // args[0] is the word "run" itself, so two words mean exactly one scenario file. The database
  // has no default here, unlike in the demo, which makes its own.
  if (o.args.size() != 2 || o.db.empty()) {
    Usage();
    return 2;
  }
  auto db = ExchangeDb::Open(o.db);
  Workstation ws(db, o.module);
  if (!StartModule(ws, o.module, !o.quiet)) return 1;
  ScenarioRunner runner(ws, std::cout, !o.quiet);
  const RunSummary summary = runner.RunFile(o.args[1]);
  Finish(ws, !o.quiet);
  return Report(summary);
}

int Panel(const Options& o) {
  char* end = nullptr;
  // Base 10 with an end pointer: "12a" leaves end at the "a" and is refused below, where a plain
  // conversion would yield 12.
  const long account = std::strtol(o.account.c_str(), &end, 10);
  if (o.width != "800" && o.width != "1024" && o.width != "1280") {
    std::fprintf(stderr, "pt-host: --width is 800, 1024 or 1280\n");
    return 2;
  }
  // The test for an empty text is needed because strtol then leaves end on the terminating zero,
  // which would pass as account 0. The range test comes before the cast to int32_t, which could
  // otherwise change the number.
  if (o.account.empty() || *end != '\0' || account < 0 || account > INT32_MAX) {
    std::fprintf(stderr, "pt-host: --account is a calling point's number\n");
    return 2;
  }
  // main calls Panel with exactly two words, so args[1] exists, and stoi gets one of the three
  // widths accepted above.
  return ShowPanel({o.args[1], std::stoi(o.width), static_cast<int32_t>(account), o.db, o.module},
                   std::cout, std::cerr);
}

}  // namespace

// Sorts options from words first, so options may stand before, between or after the words of a
// command. Exit codes: 0 for success, 1 for a failed run or an exception, 2 for wrong usage.
int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // An option given as the last word has no value to take; it fails this test and ends up in the
    // unknown-option branch.
    if ((a == "--module" || a == "--db") && i + 1 < argc) {
      (a == "--module" ? o.module : o.db) = argv[++i];
    } else if ((a == "--width" || a == "--account") && i + 1 < argc) {
      (a == "--width" ? o.width : o.account) = argv[++i];
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--keep") {
      o.keep = true;
    } else if (a.rfind("--", 0) == 0) {
      std::fprintf(stderr, "pt-host: unknown option %s\n", a.c_str());
      Usage();
      return 2;
    } else {
      o.args.push_back(a);
    }
  }
  const std::string command = o.args.empty() ? "" : o.args[0];
  try {
    if (command == "demo" && o.args.size() == 1) return Demo(o);
    if (command == "demo" && o.args.size() == 2 && o.args[1] == "scenario") {
      // The length is passed explicitly, so printing doesn't depend on a terminating zero after
      // the text.
      std::printf("%.*s\n", static_cast<int>(kDemoScenario.size()), kDemoScenario.data());
      return 0;
    }
    if (command == "run") return Run(o);
    if (command == "db" && o.args.size() == 3 && o.args[1] == "init") return DbInit(o.args[2]);
    if (command == "panel" && o.args.size() == 2) return Panel(o);
    Usage();
    return 2;
  } catch (const DbError& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.what());
  }
  return 1;
}
