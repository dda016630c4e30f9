// pt-host's command line as a new user meets it: help that lists every command, option and
// step; errors that name the option, the file, the step and the field; scenarios checked before
// the database is touched; a damaged database called so; the demo's folder removed however the
// program ends.
#include <fstream>

#include "host_process.h"
#include "scenario/scenario_steps.h"
#include "scenario_fixture.h"

namespace pt::host {
namespace {

// Runs pt-host as a separate process on files in the fixture's folder. Tests prepare the database
// through db_ and then hand its path to the process.
class CommandLine : public ScenarioTest {
 protected:
  // Binary mode keeps the bytes as given. The stream is a temporary, closed at the end of its
  // statement, so the file is complete before a process reads it.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string Db() const { return (dir_ / "exchange.db").string(); }
};

// Wrong command lines exit with 2, and unusable scenario files with 1. The first line of the error
// output must begin with the expected text.
TEST_F(CommandLine, BadInvocationsNameWhatIsWrong) {
  const std::string dbFile = Db();
  const std::string folder = dir_.string();
  // The first step is valid, so the error has to count to step 2. The file also serves the cases
  // with a wrong command line, where the complaint must be about the option and not about this bad
  // step.
  const std::string talk = Write("talk.json",
                                 R"({"steps": [{"do": "session"},
      {"do": "talk", "order": "o", "seconds": 99999999}]})");
  const std::string text = Write("text.json", R"({"steps": [{"do": "say", "text": "日本"}]})");
  const std::string field = Write("field.json", R"({"steps": [{"do": "say", "txt": "a"}]})");
  const std::string offset = Write(
      "offset.json",
      R"({"steps": [{"do": "send", "order": "o", "message": "MSG_BLANK_SAVE", "i32": {"x": 1}}]})");
  // The count does not fit in 32 bits; the message must still show it whole, not a truncated
  // number that might fall within the range.
  const std::string rounds = Write(
      "rounds.json",
      R"({"steps": [{"do": "repeat", "times": 1000000000000, "steps": [{"do": "say", "text": "a"}]}]})");
  // Like the repeat count, this is larger than a 32-bit integer can hold.
  const std::string operatorId =
      Write("operator.json", R"({"steps": [{"do": "session", "operator": 99999999999}]})");
  std::string deep;
  // Builds 20000 repeats inside one another, with as many closing pairs added after the innermost
  // step. The text is valid JSON, so only its depth is wrong, and reading it must not exhaust the
  // stack.
  for (int i = 0; i < 20000; ++i) deep += R"({"do": "repeat", "steps": [)";
  deep += R"({"do": "say", "text": "a"})";
  for (int i = 0; i < 20000; ++i) deep += "]}";
  const std::string nested = Write("nested.json", R"({"steps": [)" + deep + "]}");
  // firstLine is the beginning of the expected line and not necessarily the whole of it.
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
    int exitCode;
  };
  const Case cases[] = {
      {{"run", talk, "--db"}, "pt-host: option --db needs a value (FILE|URI)", 2},
      {{"--db"}, "pt-host: option --db needs a value (FILE|URI)", 2},
      {{"run", talk, "--frobnicate"}, "pt-host: unknown option --frobnicate", 2},
      {{"db", "init", "x.db", "--quiet"}, "pt-host: option --quiet does not apply to db init", 2},
      {{"demo", "--lenient"}, "pt-host: option --lenient does not apply to demo", 2},
      {{"run", "--quiet", "--quiet"}, "pt-host: option --quiet is given twice", 2},
      {{"fly"}, "pt-host: unknown command \"fly\"", 2},
      {{}, "pt-host: no command given", 2},
      {{"help", "fly"}, "pt-host: no step or command named \"fly\"", 2},
      {{"run", "--db", dbFile}, "pt-host: run needs a scenario file", 2},
      {{"run", talk}, "pt-host: run needs --db FILE", 2},
      {{"panel", "PT_TICKET_NFO", "--width", "640"}, "pt-host: --width is 800, 1024 or 1280", 2},
      {{"run", folder, "--db", dbFile},
       "pt-host: " + folder + ": is a folder, not a scenario file",
       1},
      {{"run", talk, "--db", dbFile},
       "pt-host: " + talk +
           ": step 2 (\"talk\"): field \"seconds\": 99999999 is out of range 1..86400",
       1},
      {{"run", text, "--db", dbFile},
       "pt-host: " + text +
           ": step 1 (\"say\"): field \"text\": \"日本\" has characters that Windows-1251 cannot "
           "hold",
       1},
      {{"run", field, "--db", dbFile},
       "pt-host: " + field + ": step 1 (\"say\"): unknown field \"txt\"",
       1},
      {{"run", offset, "--db", dbFile},
       "pt-host: " + offset + ": step 1 (\"send\"): field \"i32\": offset \"x\" is not a decimal",
       1},
      {{"run", rounds, "--db", dbFile},
       "pt-host: " + rounds +
           ": step 1 (\"repeat\"): field \"times\": 1000000000000 is out of "
           "range 1..1000000",
       1},
      {{"run", operatorId, "--db", dbFile},
       "pt-host: " + operatorId + ": step 1 (\"session\"): field \"operator\": 99999999999 is out",
       1},
      {{"run", nested, "--db", dbFile}, "pt-host: " + nested + ": step 1 (\"repeat\") ", 1},
  };
  // The counter gives the runs different names: case0, case1 and so on.
  int n = 0;
  for (const Case& c : cases) {
    std::string line = "pt-host";
    for (const std::string& a : c.args) line += " " + a;
    SCOPED_TRACE(line);
    const HostProcess p = RunHost(c.args, dir_, "case" + std::to_string(n++));
    // Only as many characters as the case gives are compared. The operator case stops at "is out"
    // and the nested one after the step's name, leaving the rest of the message free.
    EXPECT_EQ(p.FirstErrLine().substr(0, c.firstLine.size()), c.firstLine) << p.Err();
    EXPECT_EQ(p.exitCode, c.exitCode);
  }
  // The nested repeats are refused by their depth, not by a crash.
  const HostProcess p = RunHost({"run", nested, "--db", dbFile}, dir_, "nested");
  EXPECT_NE(p.Err().find("repeats nested deeper than 8 levels"), std::string::npos) << p.Err();
}

// The database path names a file that does not exist. If the run opened or created the database
// before checking the steps, the file could be there afterwards.
TEST_F(CommandLine, ScenarioIsCheckedBeforeTheDatabaseIsTouched) {
  const std::string bad = Write("bad.json", R"({"steps": [{"do": "fly"}]})");
  const std::string dbFile = (dir_ / "none.db").string();
  const HostProcess p = RunHost({"run", bad, "--db", dbFile}, dir_);
  EXPECT_EQ(p.FirstErrLine(),
            "pt-host: " + bad +
                ": step 1 (\"fly\"): unknown step \"fly\" (pt-host help lists the "
                "steps)");
  EXPECT_FALSE(std::filesystem::exists(dbFile));
}

TEST_F(CommandLine, DroppedTableIsADamagedDatabase) {
  // The table is dropped through the fixture's own connection, and the process then opens the same
  // file. The scenario itself is valid, so the damage is what stops the run.
  db_->Db().Exec("DROP TABLE tariff_services");
  const std::string ok = Write("ok.json", R"({"steps": [{"do": "session"}]})");
  const HostProcess p = RunHost({"run", ok, "--db", Db(), "--quiet"}, dir_);
  EXPECT_EQ(p.FirstErrLine(), "pt-host: " + Db() +
                                  ": damaged exchange database: no table "
                                  "tariff_services");
  EXPECT_EQ(p.exitCode, 1);
}

TEST_F(CommandLine, HelpListsCommandsOptionsAndEveryStep) {
  const HostProcess all = RunHost({"--help"}, dir_, "help");
  EXPECT_EQ(all.exitCode, 0);
  const std::string out = all.Out();
  for (const char* text : {"pt-host run SCENARIO.json --db FILE", "pt-host db init FILE",
                           "--lenient", "--module PATH", "--keep"}) {
    EXPECT_NE(out.find(text), std::string::npos) << text;
  }
  // The steps come from the program's own table, so a step or field added there must show up in
  // the help without a change to this test.
  for (const StepInfo& step : ScenarioSteps()) {
    // The two spaces before and the one after make the name match as an entry of the list, not as
    // part of a longer word.
    EXPECT_NE(out.find(std::string("  ") + step.name + " "), std::string::npos) << step.name;
    const HostProcess one = RunHost({"help", step.name}, dir_, step.name);
    EXPECT_EQ(one.exitCode, 0) << step.name;
    for (const FieldInfo& f : step.fields)
      EXPECT_NE(one.Out().find(std::string("  ") + f.name + " "), std::string::npos)
          << step.name << "." << f.name;
  }
}

// The same refused connect is run three ways: unexpected, which fails the run; unexpected with
// --lenient, which is reported but exits with 0; and declared in the step by "expect", which is no
// failure.
TEST_F(CommandLine, UnexpectedRefusalFailsTheRunUnlessLenient) {
  // Lowers the balance of the calling point that the order below uses, so that the module refuses
  // the connect.
  db_->Db().Exec("UPDATE calling_points SET balance = 10000 WHERE id = 2");
  // Five steps ending in a comma, so a connect step can be appended to complete the list. That
  // connect is step 6, the number looked for in the error.
  const std::string order = R"({"do": "session", "operator": 17},
    {"do": "create", "order": "o"},
    {"do": "fill", "order": "o", "code": "4822", "surname": "ПЕТРОВ"},
    {"do": "call", "call": "A", "party": "A", "ani": "4822123456", "channel": 5, "state": 2},
    {"do": "attach", "order": "o", "call": "A"},)";
  const std::string refused =
      Write("refused.json",
            "{\"steps\": [" + order + R"({"do": "connect", "order": "o", "channel": 7}]})");
  const std::string expected =
      Write("expected.json",
            "{\"steps\": [" + order +
                R"({"do": "connect", "order": "o", "channel": 7, "expect": "refused"}]})");
  const HostProcess strict = RunHost({"run", refused, "--db", Db(), "--quiet"}, dir_, "strict");
  EXPECT_EQ(strict.exitCode, 1);
  EXPECT_NE(strict.Err().find("unexpected: " + refused +
                              ": step 6: the module refused to connect the called party"),
            std::string::npos)
      << strict.Err();
  const HostProcess lenient =
      RunHost({"run", refused, "--db", Db(), "--quiet", "--lenient"}, dir_, "lenient");
  EXPECT_EQ(lenient.exitCode, 0) << lenient.Err();
  // Lenient changes the exit code, not the report: the refusal is still printed.
  EXPECT_NE(lenient.Err().find("unexpected: "), std::string::npos);
  const HostProcess fine = RunHost({"run", expected, "--db", Db(), "--quiet"}, dir_, "fine");
  EXPECT_EQ(fine.exitCode, 0) << fine.Err();
  // The summary table.
  EXPECT_NE(fine.Out().find("orders created          1"), std::string::npos) << fine.Out();
  // The expected refusal is still counted in the summary. The counts belong to this run alone: one
  // order and one refusal, though two runs before it used the same database.
  EXPECT_NE(fine.Out().find("refused                 1"), std::string::npos) << fine.Out();
}

// Covers a run that cannot load its module and one whose standard output is closed. Neither exit
// code is checked, only that the folder is gone.
TEST_F(CommandLine, DemoFolderIsRemovedOnEveryWayOut) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool closedStdout;
  };
  const Case cases[] = {
      {"a missing module", {"demo", "--module", (dir_ / "none.so").string()}, false},
      {"a closed pipe", {"demo"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostProcess p = StartHost(c.args, dir_, "demo", c.closedStdout);
    WaitHost(p);
    // The folder's name ends in the process id, so it is built from the process just waited for;
    // looking before the process ended would prove nothing.
    const auto folder =
        std::filesystem::temp_directory_path() / ("pt-host-demo-" + std::to_string(p.pid));
    EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
  }
}

// A PostgreSQL database takes the sample exchange once, and the demo on it moves the same money
// as on a file.
TEST_F(CommandLine, AServerDatabaseTakesOneExchangeAndTheDemoMovesTheSameMoney) {
  PT_SKIP_WITHOUT_SERVER(SqlDb::Engine::kPostgres);
  TestDatabase server(SqlDb::Engine::kPostgres, dir_, "");
  const HostProcess init = RunHost({"db", "init", server.Location()}, dir_, "init");
  EXPECT_EQ(init.exitCode, 0) << init.Err();
  EXPECT_NE(init.Out().find("exchange database created"), std::string::npos) << init.Out();
  // The second init on the same database must fail and leave the exchange there as it is, not
  // create another over it.
  const HostProcess again = RunHost({"db", "init", server.Location()}, dir_, "again");
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.FirstErrLine().find(": the database already holds an exchange"),
            std::string::npos)
      << again.Err();

  // What the demo charged: the lines after "money charged:".
  auto money = [](const std::string& out) {
    const size_t from = out.find("money charged:");
    // A missing heading gives "none" instead of an empty string. The check against "none" further
    // down then keeps two outputs without any charges from passing as equal.
    return from == std::string::npos ? std::string("none") : out.substr(from);
  };
  // The demo gets a database of its own, because the first one already holds an exchange after
  // init.
  TestDatabase empty(SqlDb::Engine::kPostgres, dir_, "");
  const HostProcess onServer = RunHost({"demo", "--db", empty.Location()}, dir_, "server");
  const HostProcess onFile = RunHost({"demo", "--db", (dir_ / "demo.db").string()}, dir_, "file");
  EXPECT_EQ(onServer.exitCode, 0) << onServer.Err();
  EXPECT_EQ(onFile.exitCode, 0) << onFile.Err();
  EXPECT_NE(money(onFile.Out()), "none");
  // The text from the heading to the end of the output is compared, so the lines before it may
  // differ between the two runs.
  EXPECT_EQ(money(onServer.Out()), money(onFile.Out()));
}

// A clean exit frees every object the workstation gave the module: the module's log, kept with
// the demo's folder, names none left behind.
TEST_F(CommandLine, TheDemoLeavesNoObjectOfTheModuleBehind) {
  // Without --keep the folder would be removed on exit, and the log with it.
  const HostProcess demo = RunHost({"demo", "--keep"}, dir_, "keep");
  ASSERT_EQ(demo.exitCode, 0) << demo.Err();
  const std::string kept = "The demo's folder (database, module log) is kept: ";
  const std::string out = demo.Out();
  const size_t at = out.find(kept);
  ASSERT_NE(at, std::string::npos) << out;
  // The path runs from the end of the phrase to the end of that line; the length is the newline's
  // position less the start of the phrase and the phrase's own size.
  const std::filesystem::path folder =
      out.substr(at + kept.size(), out.find('\n', at) - at - kept.size());
  // All regular files under Logs are joined into one text, at whatever depth they lie, so the
  // search does not depend on how the module names or divides its logs.
  std::string log;
  int files = 0;
  if (std::filesystem::exists(folder / "Logs")) {
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder / "Logs")) {
      if (!e.is_regular_file()) continue;
      log += HostProcess::Read(e.path());
      ++files;
    }
  }
  // Removed before the checks that follow, so that a failure there does not leave the folder
  // behind.
  std::filesystem::remove_all(folder);
  // With no log read, the search below would find nothing and pass without proof.
  ASSERT_GT(files, 0) << "the module keeps its log in the demo's folder";
  // The log is in Windows-1251, so the phrase is converted before the search, and the log is
  // turned back into UTF-8 for the failure message.
  EXPECT_EQ(log.find(pt::Utf8ToCp1251("Зависших объектов")), std::string::npos)
      << pt::Cp1251ToUtf8(log);
}

}  // namespace
}  // namespace pt::host
