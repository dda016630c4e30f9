// Whole incoming orders through the module's exports against the reference host: create,
// archive, save into the database and free, optionally with a talk of Arg seconds in between; the
// second Arg is the database engine (0 an SQLite file, 1 a PostgreSQL database on the server
// PT_TEST_PG names, see tools/pg_cluster.sh). Counters:
// orders per second and the module's share of the time (time inside the exports, less the host's
// answers, over the whole order). BM_OrdersSoak works Arg orders in one process and reports the
// resident size and the orders whose saved state did not load back into a blank.
// BM_WorkstationProcesses runs whole orders in one and in three pt-host processes on one database
// of either engine.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/exchange_db.h"
#include "exchange/workstation.h"
#include "fixtures/test_database.h"
#include "support/cp1251.h"

namespace {

namespace fs = std::filesystem;
using namespace pt::host;

SqlDb::Engine EngineOf(int64_t arg) {
  return arg == 1 ? SqlDb::Engine::kPostgres : SqlDb::Engine::kSqlite;
}

bool NoServerFor(benchmark::State& state, SqlDb::Engine engine) {
  if (engine == SqlDb::Engine::kSqlite || TestDatabase::ServerGiven()) return false;
  state.SkipWithError("no PostgreSQL server: PT_TEST_PG (tools/pg_cluster.sh start DIR)");
  return true;
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// The lines of a saved state without its history keys: a blank loaded again adds a history line
// of its own ("Взят оператором"), everything else must come back as it was saved.
std::string WithoutHistory(const std::string& state) {
  std::string kept;
  std::istringstream in(state);
  for (std::string line; std::getline(in, line);) {
    if (line.size() >= 2 && (line[0] == 'H' || line[0] == 'h') && line[1] == '.') continue;
    kept += line;
    kept += '\n';
  }
  return kept;
}

// A sample exchange and a started workstation in a folder of their own.
class Bench {
 public:
  explicit Bench(SqlDb::Engine engine = SqlDb::Engine::kSqlite) {
    dir_ = fs::temp_directory_path() / ("pt_bench_orders_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    setenv("PT_HOST_EXE", (dir_ / "pt-host").c_str(), 1);
    database_.emplace(engine, dir_, "exchange.db");
    db_.emplace(ExchangeDb::Create(database_->Location()));
    db_->CreateSample();
    // Accounts that pay for every order of the run: each order is archived and charged.
    db_->Db().Exec("UPDATE calling_points SET balance = 100000000000000");
    ws_.emplace(*db_, ModuleLibrary::DefaultModulePath());
    ws_->Start();
    session_ = ws_->OpenSession(17);
  }
  ~Bench() {
    ws_.reset();
    db_.reset();
    database_.reset();
    fs::remove_all(dir_);
  }

  // One whole order; answers its host handle (freed already) or 0.
  uint32_t Order(int talkSeconds) {
    const uint32_t order = ws_->CreateOrder(session_, kState, nullptr);
    if (order == 0) return 0;
    OrderModel* o = ws_->Order(order);
    if (talkSeconds > 0) {
      CallModel a;
      a.party = 'A';
      a.state = 2;
      a.channel = 5;
      a.ani = "4957654321";
      a.lineData = true;
      o->callA = ws_->AddCall(a);
      pt::host::RecordBuilder attach(13);
      attach.I32(9, static_cast<int32_t>(o->callA));
      ws_->Send(order, PT_MSG_BLANK_ATTACH_CALL, attach);
      CallModel b;
      b.party = 'B';
      b.state = 2;
      b.channel = 7;
      b.dialledNumber = "3123456";
      o->callB = ws_->AddCall(b);
      attach.I32(9, static_cast<int32_t>(o->callB));
      ws_->Send(order, PT_MSG_BLANK_ATTACH_CALL, attach);
      o->connection = ws_->AddConnection(1);
      ws_->SendBare(order, PT_MSG_BLANK_TALK_START);
      for (int t = 1; t <= talkSeconds; ++t) {
        pt::host::RecordBuilder field(25);
        field.I32(9, PT_FIELD_TALK_DURATION).I32(13, 4).I32(17, 21).I32(21, t);
        ws_->Send(order, PT_MSG_BLANK_SET_FIELD, field);
        ws_->SendBare(order, PT_MSG_BLANK_TIMER);
      }
      pt::host::RecordBuilder end(14);
      ws_->Send(order, PT_MSG_BLANK_TALK_END, end);
      o->connection = 0;
    }
    pt::host::RecordBuilder archive(13);
    ws_->Send(order, PT_MSG_BLANK_ARCHIVATE, archive);
    ws_->StoreOrder(order);
    ws_->FreeOrder(order);
    for (uint32_t call : {o->callA, o->callB}) {
      if (call != 0) ws_->FreeHandle(call);
    }
    ws_->TakeEvents();
    return order;
  }

  Workstation& Ws() { return *ws_; }
  ExchangeDb& Db() { return *db_; }

 private:
  static constexpr const char* kState =
      "1=1\r\n4=0\r\n5=\xCC\xCE\xD1\xCA\xC2\xC0\r\n6=495\r\n10=3123456\r\n14=300\r\n15="
      "\xCD\xCE\r\n";
  fs::path dir_;
  std::optional<TestDatabase> database_;
  std::optional<ExchangeDb> db_;
  std::optional<Workstation> ws_;
  uint32_t session_ = 0;
};

void BM_WholeOrder(benchmark::State& state) {
  if (NoServerFor(state, EngineOf(state.range(1)))) return;
  Bench bench(EngineOf(state.range(1)));
  const int talk = static_cast<int>(state.range(0));
  const double module0 = bench.Ws().ModuleSeconds();
  const auto start = std::chrono::steady_clock::now();
  int64_t done = 0;
  for (auto _ : state) {
    if (bench.Order(talk) == 0) {
      state.SkipWithError("the module did not create the blank");
      break;
    }
    ++done;
  }
  const double total =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double module = bench.Ws().ModuleSeconds() - module0;
  state.counters["orders_per_s"] =
      benchmark::Counter(static_cast<double>(done), benchmark::Counter::kIsRate);
  state.counters["module_share"] = total > 0 ? module / total : 0;
  state.counters["module_us_per_order"] = done > 0 ? module * 1e6 / static_cast<double>(done) : 0;
  state.counters["host_us_per_order"] =
      done > 0 ? (total - module) * 1e6 / static_cast<double>(done) : 0;
}
BENCHMARK(BM_WholeOrder)
    ->ArgsProduct({{0, 60}, {0, 1}})
    ->ArgNames({"talk", "engine"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

void BM_OrdersSoak(benchmark::State& state) {
  const int64_t count = state.range(0);
  for (auto _ : state) {
    Bench bench;
    int64_t lost = 0;
    long rssAt1000 = 0;
    for (int64_t i = 1; i <= count; ++i) {
      if (bench.Order(0) == 0) ++lost;
      if (i == 1000) rssAt1000 = ResidentKb();
    }
    const long rssAtEnd = ResidentKb();
    // Every saved state loads back into a blank whose own saved state matches.
    auto s = bench.Db().Db().Prepare("SELECT id, state FROM orders ORDER BY id");
    while (s.Step()) {
      pt::host::SendResult r;
      const uint32_t order = bench.Ws().LoadOrder(s.Int(0), &r);
      if (order == 0) {
        ++lost;
        continue;
      }
      const std::optional<std::string> again = bench.Ws().SavedState(order, &r);
      if (!again || WithoutHistory(*again) != WithoutHistory(pt::Utf8ToCp1251(s.Text(1)))) ++lost;
      bench.Ws().FreeOrder(order);
      bench.Ws().TakeEvents();
    }
    state.counters["rss_kb_at_1000"] = static_cast<double>(rssAt1000);
    state.counters["rss_kb_at_end"] = static_cast<double>(rssAtEnd);
    state.counters["lost_orders"] = static_cast<double>(lost);
  }
}
BENCHMARK(BM_OrdersSoak)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

// Workstations on one database: Arg pt-host processes run 400 orders each (created, archived,
// saved, freed) against one exchange database at the same time. Counters: the orders per second
// of all of them together, and the orders that did not get a number of their own.
void BM_WorkstationProcesses(benchmark::State& state) {
  const int processes = static_cast<int>(state.range(0));
  const SqlDb::Engine engine = EngineOf(state.range(1));
  if (NoServerFor(state, engine)) return;
  constexpr int kOrders = 400;
  const std::string host = std::string(PT_BUILD_DIR) + "/pt-host";
  if (!fs::exists(host)) {
    state.SkipWithError("pt-host is not built");
    return;
  }
  const fs::path dir =
      fs::temp_directory_path() / ("pt_bench_processes_" + std::to_string(getpid()));
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::optional<TestDatabase> database;
    database.emplace(engine, dir, "exchange.db");
    const std::string db = database->Location();
    ExchangeDb::Create(db).CreateSample();
    const std::string scenario = (dir / "orders.json").string();
    std::ofstream(scenario) << R"({"steps": [{"do": "session", "operator": 17},
      {"do": "repeat", "times": )"
                            << kOrders << R"(, "steps": [
        {"do": "create", "order": "o", "code": "495", "phones": "3123456", "zakdur": "300"},
        {"do": "archive", "order": "o"}, {"do": "save", "order": "o"},
        {"do": "free", "order": "o"}]}]})";
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> pids;
    for (int i = 0; i < processes; ++i) {
      const pid_t pid = fork();
      if (pid == 0) {
        const std::string out = (dir / ("ws" + std::to_string(i) + ".out")).string();
        if (std::freopen(out.c_str(), "w", stdout) == nullptr ||
            std::freopen(out.c_str(), "a", stderr) == nullptr) {
          _exit(126);
        }
        execl(host.c_str(), host.c_str(), "run", scenario.c_str(), "--db", db.c_str(), "--quiet",
              "--lenient", static_cast<char*>(nullptr));
        _exit(127);
      }
      pids.push_back(pid);
    }
    bool failed = false;
    for (pid_t pid : pids) {
      int status = 0;
      waitpid(pid, &status, 0);
      failed |= !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    {
      ExchangeDb check = ExchangeDb::Open(db);
      auto s = check.Db().Prepare("SELECT COUNT(*) - COUNT(DISTINCT order_number) FROM orders");
      s.Step();
      state.counters["shared_numbers"] = static_cast<double>(s.Int(0));
    }
    state.counters["orders_per_s"] = processes * kOrders / seconds;
    if (failed) state.SkipWithError("a pt-host process failed");
    database.reset();
    state.ResumeTiming();
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_WorkstationProcesses)
    ->ArgsProduct({{1, 3}, {0, 1}})
    ->ArgNames({"processes", "engine"})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

// The module alone, without the database: orders created, postponed, saved and freed by a host
// that answers nothing. Its resident size is the module's own (plus the harness).
void BM_ModuleSoak(benchmark::State& state) {
  const int64_t count = state.range(0);
  for (auto _ : state) {
    pt::host::Harness host;
    host.Initialize();
    long rssAt1000 = 0;
    for (int64_t i = 1; i <= count; ++i) {
      const uint32_t blank =
          host.CreateBlank(static_cast<uint32_t>(100 + i), 7, static_cast<int32_t>(i), 0);
      pt::host::RecordBuilder postpone(13);
      host.Send(blank, PT_MSG_BLANK_POSTPONE, postpone);
      pt::host::RecordBuilder save(4096);
      save.I32(9, 4096 - 13);
      host.Send(blank, PT_MSG_BLANK_SAVE, save);
      host.FreeObject(blank);
      host.ClearRequests();
      if (i == 1000) rssAt1000 = ResidentKb();
    }
    state.counters["rss_kb_at_1000"] = static_cast<double>(rssAt1000);
    state.counters["rss_kb_at_end"] = static_cast<double>(ResidentKb());
    host.Finalize();
  }
}
BENCHMARK(BM_ModuleSoak)->Arg(100000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
