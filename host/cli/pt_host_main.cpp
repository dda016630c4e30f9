// pt-host: the reference host. It plays the operator workstation around the module; `pt-host
// --help` lists its commands and options, `pt-host help STEP` the fields of a scenario step.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/panel_command.h"
#include "cli/snapshot_command.h"
#include "exchange/exchange_db.h"
#include "exchange/money_text.h"
#include "exchange/workstation.h"
#include "link/code_names.h"
#include "operator/operator_window.h"
#include "scenario/demo_scenario.h"
#include "scenario/scenario_runner.h"
#include "scenario/scenario_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace pt::host;

// A command line error: printed as "pt-host: <text>" and exit code 2.
struct UsageError {
  std::string text;
};

struct OptionInfo {
  const char* name;
  const char* value;  // nullptr: a flag
  const char* help;
};

// Parse looks options up here for whichever command is given; OnlyOptions narrows them down
// afterwards. An option named in Commands() needs its row here too, since Help uses the looked-up
// row at once.
const OptionInfo kOptions[] = {
    {"--db", "FILE|URI",
     "the exchange database: an SQLite file, or a PostgreSQL database's URI "
     "(postgresql://user@host:port/dbname, ?host=/socket/dir for a Unix socket; several "
     "workstations may share one); run: required; panel: the account's database; demo: a new "
     "file or an empty server database instead of a temporary file"},
    {"--module", "PATH", "the module library to load (else PT_MODULE, else beside pt-host)"},
    {"--quiet", nullptr, "run: no narration, only the summary"},
    {"--lenient", nullptr,
     "run: refusals, operator messages and failed checks are reported, the exit code stays 0"},
    {"--keep", nullptr, "demo: keep the demo's folder (database, module log)"},
    {"--width", "800|1024|1280", "panel: the screen width"},
    {"--account", "ID", "panel: the calling point's number (1)"},
    {"--order", "N", "snapshot: the order's number"},
    {"--page", "main|extra|history", "snapshot: the form's page (main)"},
    {"--picture", "OUT.png", "operator: draw the window without a display into a PNG and end"},
    {"--help", nullptr, "this help"},
};

struct CommandSpec {
  const char* name;
  const char* usage;
  const char* help;
  std::vector<std::string> options;
};

// Built on the first call and shared by help, usage errors and option checks. A two-word name such
// as "db init" is a single entry: Help joins its arguments with spaces to match it.
const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands = {
      {"demo",
       "pt-host demo [--db FILE|URI] [--module PATH] [--keep]",
       "a whole incoming order, narrated, on a fresh sample database in a folder of its own",
       {"--db", "--module", "--keep"}},
      {"demo scenario",
       "pt-host demo scenario",
       "prints the demo's steps as a scenario file to edit",
       {}},
      {"run",
       "pt-host run SCENARIO.json --db FILE|URI [--module PATH] [--quiet] [--lenient]",
       "runs a scenario file against an exchange database; exit code 1 when a step breaks, a "
       "check fails or something unexpected happens (a refusal, a message to the operator)",
       {"--db", "--module", "--quiet", "--lenient"}},
      {"db init",
       "pt-host db init FILE|URI",
       "a new exchange database with the sample exchange: a new file, or an empty database on a "
       "PostgreSQL server",
       {}},
      {"panel",
       "pt-host panel NAME [--width 800|1024|1280] [--account ID] [--db FILE|URI] [--module PATH]",
       "a module's information-panel template filled with an account, UTF-8 HTML",
       {"--width", "--account", "--db", "--module"}},
      {"snapshot",
       "pt-host snapshot OUT.png --db FILE|URI --order N [--page main|extra|history] [--module "
       "PATH]",
       "the module's form for an order of the database, drawn offscreen into a PNG picture",
       {"--db", "--order", "--page", "--module"}},
      {"operator",
       "pt-host operator --db FILE|URI [--module PATH] [--picture OUT.png]",
       "the operator's workstation window (needs a display): the orders of the database, the "
       "session, incoming calls and the module's form",
       {"--db", "--module", "--picture"}},
      {"help", "pt-host help [STEP | COMMAND]", "this help, or a scenario step's fields", {}},
  };
  return commands;
}

std::string Usage() {
  std::string out = "usage:\n";
  for (const CommandSpec& c : Commands()) out += "  " + std::string(c.usage) + "\n";
  return out;
}

std::string FullHelp() {
  std::string out =
      "pt-host: the reference host of the Incoming blank-type module. It plays the operator "
      "workstation\nand the exchange around the module: an SQLite exchange database, calls, "
      "connections, printing.\n\nCommands:\n";
  for (const CommandSpec& c : Commands()) {
    out += "  " + std::string(c.usage) + "\n      " + c.help + "\n";
  }
  out += "\nOptions:\n";
  for (const OptionInfo& o : kOptions) {
    std::string name = std::string(o.name) + (o.value ? std::string(" ") + o.value : "");
    // Pads to 22 columns so the descriptions line up; max keeps a longer name whole. "--db
    // FILE|URI" has 13 characters and gains 9 spaces, while "--page main|extra|history" has 25 and
    // stays as it is.
    name.resize(std::max<size_t>(name.size(), 22), ' ');
    out += "  " + name + " " + o.help + "\n";
  }
  out +=
      "\nExit codes: 0 done; 1 the run failed or met the unexpected; 2 a command line error.\n\n";
  out += StepsOverview();
  return out;
}

// The split command line: args holds the plain words with the command itself at args[0], so a
// command's own first argument is args[1].
struct Options {
  std::vector<std::string> args;
  std::map<std::string, std::string> given;  // option -> value ("" for flags)
  // A flag is stored with an empty value, so presence is told by the key and not by the text.
  bool Has(const char* name) const { return given.count(name) != 0; }
  std::string Value(const char* name, const std::string& fallback) const {
    auto it = given.find(name);
    return it == given.end() ? fallback : it->second;
  }
};

const OptionInfo* FindOption(const std::string& name) {
  for (const OptionInfo& o : kOptions)
    if (name == o.name) return &o;
  return nullptr;
}

// Walks the arguments once and throws UsageError at the first it cannot accept. Options may stand
// before the command: "--quiet run a.json" gives args {run, a.json}. That is why the check against
// the command waits for OnlyOptions.
Options Parse(int argc, char** argv) {
  Options o;
  bool onlyArgs = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // A lone "-" counts as a plain word, as does everything after "--", so a file name that begins
    // with a dash can be given.
    if (onlyArgs || a.size() < 2 || a[0] != '-') {
      o.args.push_back(a);
      continue;
    }
    if (a == "--") {
      onlyArgs = true;
      continue;
    }
    // Renamed before the lookup and the duplicate check, so "-h --help" is refused as given twice.
    if (a == "-h") a = "--help";
    std::optional<std::string> inlineValue;
    // rfind at position 0 tests for a leading "--". The split is at the first "=", so "--db=a=b"
    // gives the value "a=b" and a database URI with its own "=" stays whole.
    if (auto eq = a.find('='); eq != std::string::npos && a.rfind("--", 0) == 0) {
      inlineValue = a.substr(eq + 1);
      a = a.substr(0, eq);
    }
    const OptionInfo* option = FindOption(a);
    if (option == nullptr) throw UsageError{"unknown option " + a + " (pt-host --help lists them)"};
    if (o.Has(option->name)) throw UsageError{"option " + a + " is given twice"};
    if (option->value == nullptr) {
      if (inlineValue) throw UsageError{"option " + a + " takes no value"};
      o.given[a] = "";
      continue;
    }
    if (inlineValue) {
      o.given[a] = *inlineValue;
    } else if (i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0) {
      // Takes the next argument and steps i past it. A single dash does not bar a value, so
      // "--account -5" reaches Panel, which refuses it as negative; a value that begins with "--"
      // has to be attached with "=".
      o.given[a] = argv[++i];
    } else {
      throw UsageError{"option " + a + " needs a value (" + option->value + ")"};
    }
    // Catches both "--db=" and an empty next argument. Later code leans on this: an empty --db or
    // --picture then means that the option was absent.
    if (o.given[a].empty())
      throw UsageError{"option " + a + " needs a value (" + option->value + ")"};
  }
  return o;
}

// Refuses the options the command does not take.
void OnlyOptions(const Options& o, const CommandSpec& command) {
  for (const auto& [name, value] : o.given) {
    if (name == "--help") continue;
    bool allowed = false;
    for (const std::string& a : command.options) allowed |= a == name;
    if (!allowed) {
      throw UsageError{"option " + name + " does not apply to " + command.name + " (" +
                       command.usage + ")"};
    }
  }
}

// The callers pass names fixed in the code, so a miss is a programming mistake and ends the
// process. Renaming an entry in Commands() means changing those strings too.
const CommandSpec& Command(const char* name) {
  for (const CommandSpec& c : Commands())
    if (std::string(c.name) == name) return c;
  std::abort();
}

// The demo's folder, removed on every way out of the demo.
class TempFolder {
 public:
  TempFolder() : path_(fs::temp_directory_path() / ("pt-host-demo-" + std::to_string(getpid()))) {
    // Clears what an earlier process with the same id may have left behind. Unlike the removal in
    // the destructor, these calls throw on failure, which ends the demo before a database is made.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    if (keep_) return;
    // The error_code form keeps a failed removal from throwing out of the destructor, which would
    // end the process.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& Path() const { return path_; }
  void Keep() { keep_ = true; }

 private:
  fs::path path_;
  bool keep_ = false;
};

// The first signal asks the runner to stop, so the run can end in order. The second, of any
// handled kind since seen is shared, restores the default action and raises the signal again,
// which ends a run that does not react. Anything added here runs inside a signal handler and must
// be async-signal-safe.
void OnSignal(int sig) {
  static volatile std::sig_atomic_t seen = 0;
  if (seen) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  seen = 1;
  ScenarioRunner::RequestStop();
}

void InstallSignals() {
  // A closed pipe makes writes fail instead of ending the process: the run ends normally and
  // cleans up after itself. Interrupts stop the run after the current tick.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGHUP, OnSignal);
}

int DbInit(const std::string& path) {
  auto db = ExchangeDb::Create(path);
  db.CreateSample();
  std::printf("%s: exchange database created with the sample exchange (schema %d)\n",
              db.Path().c_str(), ExchangeDb::kSchemaVersion);
  return 0;
}

// Loads and starts the module; prints what happened.
bool StartModule(Workstation& ws, const std::string& module, bool narrate) {
  if (!ws.Host().Library().Loaded()) {
    std::fprintf(stderr, "pt-host: cannot load the module %s: %s\n", module.c_str(),
                 ws.Host().Library().Error().c_str());
    return false;
  }
  const SendResult started = ws.Start();
  if (narrate) {
    std::printf("Module %s\n", module.c_str());
    std::printf("PT_Initialize: %s (%s), blank type %d \"%s\"\n",
                started.ok ? "started" : "refused", ResultCodeName(started.rc).c_str(), ws.TypeId(),
                ws.TypeName().c_str());
  }
  // Goes to stderr even when the narration is off, so a quiet run still tells why it ended. On
  // false the callers skip both the scenario and Finish.
  if (!started.ok) {
    std::fprintf(stderr, "pt-host: the module %s did not start (%s)\n", module.c_str(),
                 ResultCodeName(started.rc).c_str());
  }
  return started.ok;
}

// Stops the module in either mode; narrate decides just about the printing. Both callers run it
// after the scenario and before Report, so these lines come ahead of the summary.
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

// The run's summary table and its exit code.
int Report(const RunSummary& summary, bool lenient) {
  // A broken run gets no table and returns 1 even with --lenient, which is looked at later. The
  // error field holds the reason here; further down it holds the first failed check.
  if (summary.broken) {
    std::fprintf(stderr, "pt-host: %s\n", summary.error.c_str());
    return 1;
  }
  std::printf("\n%d steps, %d failed checks, %zu unexpected\n", summary.steps, summary.failedChecks,
              summary.problems.size());
  std::printf("  %-18s %6d\n  %-18s %6d\n  %-18s %6d\n  %-18s %6d\n  %-18s %6d\n", "orders created",
              summary.created, "archived", summary.archived, "annulled", summary.annulled,
              "postponed", summary.postponed, "refused", summary.refused);
  std::printf("  money charged:%s\n", summary.charged.empty() ? " none" : "");
  for (const auto& [account, amount] : summary.charged) {
    std::printf("    %-36s %12s\n", account.c_str(), MoneyText(amount).c_str());
  }
  // stdout may be buffered while stderr is not, so without the flush the problems could appear
  // ahead of the table when both go to one place.
  std::fflush(stdout);
  for (const std::string& p : summary.problems)
    std::fprintf(stderr, "pt-host: unexpected: %s\n", p.c_str());
  if (summary.failedChecks > 0) {
    std::fprintf(stderr, "pt-host: first failed check: %s\n", summary.error.c_str());
  }
  if (lenient) return 0;
  return summary.failedChecks > 0 || !summary.problems.empty() ? 1 : 0;
}

int Demo(const Options& o) {
  const std::string module = o.Value("--module", ModuleLibrary::DefaultModulePath());
  // Declared before db and the workstation, so it is destroyed after them and the folder goes
  // last.
  TempFolder dir;
  if (o.Has("--keep")) dir.Keep();
  // The module keeps its log beside the host's executable: here, the demo's folder.
  setenv("PT_HOST_EXE", (dir.Path() / "pt-host").c_str(), 1);
  // Without --db the database lies in the demo's folder and is removed with it; one named
  // elsewhere by --db is left in place.
  auto db = ExchangeDb::Create(o.Value("--db", (dir.Path() / "exchange.db").string()));
  db.CreateSample();
  std::printf("Sample exchange database: %s\n", db.Path().c_str());
  // Stays 1 when the module does not start, since Report is then skipped.
  int rc = 1;
  {
    // The inner block ends the workstation's life before the folder is announced as kept and
    // before db, which it was built on, is destroyed.
    Workstation ws(db, module);
    if (StartModule(ws, module, true)) {
      ScenarioRunner runner(ws, std::cout, true);
      const RunSummary summary = runner.Run(nlohmann::json::parse(kDemoScenario), "demo");
      Finish(ws, true);
      rc = Report(summary, false);
    }
  }
  if (o.Has("--keep")) {
    std::printf("The demo's folder (database, module log) is kept: %s\n", dir.Path().c_str());
  }
  return rc;
}

int Run(const Options& o) {
  const CommandSpec& command = Command("run");
  if (o.args.size() < 2)
    throw UsageError{"run needs a scenario file: " + std::string(command.usage)};
  if (o.args.size() > 2) {
    throw UsageError{"run takes one scenario file; \"" + o.args[2] + "\" is one too many"};
  }
  if (!o.Has("--db")) throw UsageError{"run needs --db FILE|URI: " + std::string(command.usage)};
  // The scenario is read and checked whole before the database is touched.
  nlohmann::json scenario;
  // LoadFile answers an empty string for success; any other text is the reason for the refusal.
  if (std::string error = ScenarioRunner::LoadFile(o.args[1], scenario); !error.empty()) {
    std::fprintf(stderr, "pt-host: %s\n", error.c_str());
    return 1;
  }
  const bool quiet = o.Has("--quiet");
  const std::string module = o.Value("--module", ModuleLibrary::DefaultModulePath());
  auto db = ExchangeDb::Open(o.Value("--db", ""));
  Workstation ws(db, module);
  if (!StartModule(ws, module, !quiet)) return 1;
  ScenarioRunner runner(ws, std::cout, !quiet);
  const RunSummary summary = runner.Run(scenario, o.args[1]);
  Finish(ws, !quiet);
  return Report(summary, o.Has("--lenient"));
}

// Main has already checked that args[1] is there. Width and account are checked before ShowPanel
// loads anything, so a mistyped number is a usage error with exit code 2.
int Panel(const Options& o) {
  const std::string width = o.Value("--width", "1024");
  const std::string accountText = o.Value("--account", "1");
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old value has to go
  // first.
  errno = 0;
  const long account = std::strtol(accountText.c_str(), &end, 10);
  if (width != "800" && width != "1024" && width != "1280") {
    throw UsageError{"--width is 800, 1024 or 1280, not \"" + width + "\""};
  }
  // "7x" leaves end at the x, a number too large for long sets errno, and 3000000000 fits a 64-bit
  // long but exceeds INT32_MAX. All three are refused, so the cast below keeps the value; 0 is
  // accepted.
  if (accountText.empty() || *end != '\0' || errno != 0 || account < 0 || account > INT32_MAX) {
    throw UsageError{"--account is a calling point's number, not \"" + accountText + "\""};
  }
  // The braces fill PanelRequest by position, so the order must follow its fields: name, width,
  // account, db, module. stoi cannot fail here, as width is one of three known texts.
  return ShowPanel({o.args[1], std::stoi(width), static_cast<int32_t>(account), o.Value("--db", ""),
                    o.Value("--module", ModuleLibrary::DefaultModulePath())},
                   std::cout, std::cerr);
}

int Snapshot(const Options& o) {
  const CommandSpec& command = Command("snapshot");
  if (o.args.size() != 2) throw UsageError{"snapshot: " + std::string(command.usage)};
  if (!o.Has("--db") || !o.Has("--order")) {
    throw UsageError{"snapshot needs --db FILE|URI and --order N: " + std::string(command.usage)};
  }
  const std::string orderText = o.Value("--order", "");
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(orderText.c_str(), &end, 10);
  if (*end != '\0' || errno != 0 || number < 0 || number > INT32_MAX) {
    throw UsageError{"--order is an order's number, not \"" + orderText + "\""};
  }
  const std::string page = o.Value("--page", "main");
  // A negative index marks an unknown page name; testing it here makes that a usage error before
  // TakeSnapshot is called.
  if (SnapshotPageIndex(page) < 0) {
    throw UsageError{"--page is main, extra or history, not \"" + page + "\""};
  }
  return TakeSnapshot({o.Value("--db", ""), static_cast<int32_t>(number), page, o.args[1],
                       o.Value("--module", ModuleLibrary::DefaultModulePath())},
                      std::cerr);
}

int Operator(const Options& o) {
  const CommandSpec& command = Command("operator");
  if (o.args.size() != 1) throw UsageError{"operator: " + std::string(command.usage)};
  if (!o.Has("--db"))
    throw UsageError{"operator needs --db FILE|URI: " + std::string(command.usage)};
  return RunOperatorWindow(o.Value("--db", ""),
                           o.Value("--module", ModuleLibrary::DefaultModulePath()),
                           o.Value("--picture", ""), std::cerr);
}

// Without a topic the whole help is printed. A topic is looked up among the scenario steps first
// and the commands second, so a step wins over a command of the same name.
int Help(const Options& o) {
  if (o.args.size() <= 1) {
    std::fputs(FullHelp().c_str(), stdout);
    return 0;
  }
  // The remaining words are joined with single spaces: "help db init" gives the topic "db init".
  std::string topic = o.args[1];
  for (size_t i = 2; i < o.args.size(); ++i) topic += " " + o.args[i];
  if (const StepInfo* step = FindStep(topic)) {
    std::fputs(StepHelp(*step).c_str(), stdout);
    return 0;
  }
  for (const CommandSpec& c : Commands()) {
    if (topic != c.name) continue;
    std::printf("%s\n  %s\n", c.usage, c.help);
    for (const std::string& name : c.options) {
      const OptionInfo* option = FindOption(name);
      std::printf("  %s%s%s: %s\n", option->name, option->value ? " " : "",
                  option->value ? option->value : "", option->help);
    }
    return 0;
  }
  throw UsageError{"no step or command named \"" + topic + "\" (pt-host help lists them)"};
}

// Picks the command from the first plain word. Each branch lets OnlyOptions refuse foreign options
// before any work starts; the argument count is checked here or in the command's own function.
// --help is tested first, so it wins over a command.
int Main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  const std::string command = o.args.empty() ? "" : o.args[0];
  if (o.Has("--help") || command == "help") {
    OnlyOptions(o, Command("help"));
    return Help(o);
  }
  if (command.empty())
    throw UsageError{"no command given\n" + Usage() + "pt-host --help tells more"};
  // Tested before plain demo, which would refuse the extra word.
  if (command == "demo" && o.args.size() == 2 && o.args[1] == "scenario") {
    OnlyOptions(o, Command("demo scenario"));
    std::printf("%.*s\n", static_cast<int>(kDemoScenario.size()), kDemoScenario.data());
    return 0;
  }
  if (command == "demo") {
    OnlyOptions(o, Command("demo"));
    if (o.args.size() > 1) throw UsageError{"demo takes no \"" + o.args[1] + "\"\n" + Usage()};
    return Demo(o);
  }
  if (command == "run") {
    OnlyOptions(o, Command("run"));
    return Run(o);
  }
  if (command == "db") {
    OnlyOptions(o, Command("db init"));
    // The database is the third plain word here, as in "db init FILE"; a --db option has already
    // been refused by OnlyOptions.
    if (o.args.size() != 3 || o.args[1] != "init") {
      throw UsageError{"db: " + std::string(Command("db init").usage)};
    }
    return DbInit(o.args[2]);
  }
  if (command == "panel") {
    OnlyOptions(o, Command("panel"));
    if (o.args.size() != 2) throw UsageError{"panel: " + std::string(Command("panel").usage)};
    return Panel(o);
  }
  if (command == "snapshot") {
    OnlyOptions(o, Command("snapshot"));
    return Snapshot(o);
  }
  if (command == "operator") {
    OnlyOptions(o, Command("operator"));
    return Operator(o);
  }
  throw UsageError{"unknown command \"" + command + "\"\n" + Usage() + "pt-host --help tells more"};
}

}  // namespace

// UsageError does not derive from std::exception, so it needs its own handler, which returns 2;
// the other handlers print and fall through to 1. Catching here also makes sure the stack is
// unwound, so destructors such as TempFolder's run when a command throws.
int main(int argc, char** argv) {
  InstallSignals();
  try {
    return Main(argc, argv);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.text.c_str());
    return 2;
  } catch (const DbError& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.what());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pt-host: %s\n", e.what());
  }
  return 1;
}
