// The money of orders as a ledger, checked on random sequences of what operators and hosts do:
// fill (services chosen twice among them), calls attached, connected, talking, ended or released
// mid-talk, blanks saved, freed and loaded again, the workstation started again on the same
// database, archive, annul and postpone (repeated), the server's connection lost in a charge.
// After every step, for every order: each talk and each service is charged at most once, an
// archived order that talked was charged for its talk, the blank's sums (keys 23 and 25) equal
// what the exchange moved for the order, its queue agrees with its status, and no order is lost.
// A failing sequence is shrunk to a short one and printed; the short ones found so far are kept
// below as regression cases.
#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "link/code_page.h"
#include "link/comma_list.h"
#include "link/cp1251_text.h"
#include "scenario_fixture.h"

namespace pt::host {
namespace {

enum class Act {
  kCreate,
  kFill,
  kCallA,
  kConnect,
  kTalk,
  kEnd,
  kReleaseB,
  kSave,
  kFree,
  kLoad,
  kRestart,
  kArchive,
  kAnnul,
  kPostpone,
  kLoseServer,  // the server ends the connection inside the next charge (server engine only)
};

struct Step {
  Act act;
  int order;  // 0 or 1
  int value;  // seconds of talk, or the fill variant
};

const char* ActName(Act a) {
  static const char* const kNames[] = {"create",  "fill",     "callA", "connect",  "talk",
                                       "end",     "releaseB", "save",  "free",     "load",
                                       "restart", "archive",  "annul", "postpone", "loseServer"};
  return kNames[static_cast<int>(a)];
}

std::string Describe(const std::vector<Step>& steps) {
  std::string text;
  for (const Step& s : steps) {
    text += std::string("{") + ActName(s.act) + ", " + std::to_string(s.order) + ", " +
            std::to_string(s.value) + "}, ";
  }
  return text;
}

// The fills a sequence may make: phones with a price or none, service notes, services (some
// chosen twice, in either letter case), an ordered duration.
struct Fill {
  const char* phones;
  const char* notes;
  const char* services;
};
constexpr Fill kFills[] = {
    {"3123456", "", ""},        {"3123456", "", "УВЕД"},      {"3123456", "", "УВЕД,УВЕД"},
    {"3123456", "НО", "ВЫЗОВ"}, {"3123456", "", "увед,УВЕД"}, {"", "НО", "УВЕД"},
    {"", "НО", "УВЕД,ВЫЗОВ"},   {"3123456", "НО,НО", ""},     {"", "", ""},
};
constexpr int kFillCount = static_cast<int>(sizeof kFills / sizeof kFills[0]);

// Prices of the sample exchange's items, by code.
int64_t ItemPrice(const std::string& code) {
  static const std::map<std::string, int64_t> kPrices = {
      {"УВЕД", 50000}, {"ВЫЗОВ", 100000}, {"СРОЧН", 150000}, {"ПЕРЕВ", 500000}, {"НО", 0},
      {"ЗАН", 0},      {"ОТК", 0},        {"НЕТ", 0},        {"ВЫЗВ", 30000}};
  auto it = kPrices.find(code);
  return it == kPrices.end() ? 0 : it->second;
}

int64_t TalkCost(int64_t perMinute, int64_t seconds) {
  return seconds <= 0 ? 0 : (seconds + 59) / 60 * perMinute;
}

// A sum as the saved state writes it ("32.00000"), in 1/10000; 0 when missing.
int64_t StateSum(const NameValueList& keys, const char* key) {
  const std::string text = keys.Value(key);
  if (text.empty()) return 0;
  return std::llround(std::stod(text) * 10000.0);
}

// One run of a sequence on an exchange of its own.
class LedgerRun {
 public:
  explicit LedgerRun(const std::filesystem::path& dir, int number)
      : dir_(dir / ("run" + std::to_string(number))) {
    std::filesystem::create_directories(dir_);
    database_.emplace(TestDatabase::FromEnvironment(), dir_, "exchange.db");
    db_.emplace(ExchangeDb::Create(database_->Location()));
    db_->CreateSample();
    db_->Db().Exec("UPDATE prices SET night_price = day_price");
    db_->Db().Exec("UPDATE calling_points SET balance = 100000000 WHERE id = 1");
    ws_.emplace(*db_, ModuleLibrary::DefaultModulePath());
    runner_.emplace(*ws_, narration_, true);
    ws_->Start();
    Steps(R"([{"do": "session", "operator": 17}])");
    auto rule = db_->TranslationFor(kMoscow, kIvanovPhone);
    perMinute_ =
        db_->PriceFor(kMoscow, rule->tariff + std::string(kIvanovPhone).substr(rule->prefix.size()))
            ->dayPerMinute;
  }
  ~LedgerRun() {
    runner_.reset();
    ws_.reset();
    db_.reset();
    database_.reset();
    std::filesystem::remove_all(dir_);
  }

  bool Server() const { return database_->engine() == SqlDb::Engine::kPostgres; }

  // Carries the step out; answers the first broken rule of the ledger after it, empty if none.
  std::string Do(const Step& s) {
    const std::string o = "o" + std::to_string(s.order);
    const bool exists = ids_.count(s.order) != 0;
    if (s.act != Act::kCreate && s.act != Act::kRestart && !exists) return {};
    switch (s.act) {
      case Act::kCreate:
        if (exists) return {};
        Steps(R"([{"do": "create", "order": ")" + o + R"("}])");
        if (const OrderModel* m = ws_->Order(runner_->OrderNamed(o))) ids_[s.order] = m->id;
        break;
      case Act::kFill: {
        const Fill& f = kFills[s.value % kFillCount];
        Steps(R"([{"do": "fill", "order": ")" + o +
              R"(", "code": "495", "surname": "ИВАНОВ ИВАН", "phones": ")" + f.phones +
              R"(", "notes": ")" + f.notes + R"(", "services": ")" + f.services +
              R"(", "zakdur": "600"}])");
        for (const char* list : {f.notes, f.services}) {
          for (const std::string& code : SplitCommaList(list)) {
            ordered_[s.order].insert(Cp1251ToUtf8(UpperCase(Utf8ToCp1251(code))));
          }
        }
        break;
      }
      case Act::kCallA:
        Steps(R"([{"do": "call", "call": "A)" + std::to_string(s.order) +
              R"(", "party": "A", "ani": "4957654321", "channel": )" + std::to_string(5 + s.order) +
              R"(, "state": 2},
                  {"do": "attach", "order": ")" +
              o + R"(", "call": "A)" + std::to_string(s.order) + R"("}])");
        break;
      case Act::kConnect:
        Steps(R"([{"do": "connect", "order": ")" + o + R"(", "call": "B)" +
              std::to_string(s.order) + R"(", "channel": )" + std::to_string(7 + s.order) + "}]");
        break;
      case Act::kTalk:
        Steps(R"([{"do": "talk", "order": ")" + o + R"(", "seconds": )" +
              std::to_string(1 + s.value % 200) + "}]");
        break;
      case Act::kEnd:
        Steps(R"([{"do": "end", "order": ")" + o + R"("}])");
        break;
      case Act::kReleaseB:
        ws_->ReleaseCalledParty(runner_->OrderNamed(o));
        break;
      case Act::kSave:
        Steps(R"([{"do": "save", "order": ")" + o + R"("}])");
        break;
      case Act::kFree:
        Steps(R"([{"do": "free", "order": ")" + o + R"("}])");
        break;
      case Act::kLoad:
        Steps(R"([{"do": "load", "order": ")" + o + R"(", "from": ")" + o + R"("}])");
        break;
      case Act::kRestart:
        ws_->Stop();
        ws_->Start();
        break;
      case Act::kArchive:
      case Act::kAnnul:
      case Act::kPostpone: {
        const char* what = s.act == Act::kArchive ? "archive"
                           : s.act == Act::kAnnul ? "annul"
                                                  : "postpone";
        Steps(std::string(R"([{"do": ")") + what + R"(", "order": ")" + o + R"("}])");
        break;
      }
      case Act::kLoseServer:
        if (!Server()) return {};
        {
          auto admin = ExchangeDb::Open(database_->Location());
          admin.Db().Exec(
              "CREATE OR REPLACE FUNCTION pt_lose_connection() RETURNS trigger LANGUAGE plpgsql "
              "AS $$ BEGIN PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); "
              "RETURN NEW; END $$;"
              "CREATE TRIGGER pt_lose BEFORE INSERT ON account_moves "
              "FOR EACH ROW EXECUTE FUNCTION pt_lose_connection();");
          Steps(R"([{"do": "archive", "order": ")" + o + R"("}])");
          admin.Db().Exec("DROP TRIGGER pt_lose ON account_moves");
        }
        break;
    }
    return Check();
  }

  std::string Narration() const { return narration_.str(); }

 private:
  void Steps(const std::string& json) {
    runner_->Run(
        nlohmann::json::parse("{\"start\": \"18.12.2026 12:00:00\", \"steps\": " + json + "}"),
        "ledger");
  }

  int64_t Moved(int64_t id) {
    auto s = db_->Db().Prepare(
        "SELECT COALESCE(-SUM(amount), 0) FROM account_moves WHERE order_id = ?1");
    s.Bind(1, id);
    s.Step();
    return s.Int(0);
  }

  // The order's state as the blank holds it when loaded, else as the database keeps it.
  NameValueList State(int number, const OrderRow& row) {
    const OrderModel* m = ws_->Order(runner_->OrderNamed("o" + std::to_string(number)));
    if (m != nullptr && m->blank != 0) {
      SendResult r;
      if (auto live = ws_->SavedState(m->hostHandle, &r)) return NameValueList(*live);
    }
    return NameValueList(row.state);
  }

  std::string Check() {
    for (const auto& [number, id] : ids_) {
      const std::string name = "order o" + std::to_string(number) + " (" + std::to_string(id) + ")";
      const auto row = db_->OrderById(id);
      if (!row) return name + " is lost";
      const bool archived = row->status == kStatusArchived;
      if ((row->queue == Queue::kArchived) != archived ||
          (row->queue == Queue::kAnnulled) != (row->status == kStatusAnnulled) ||
          (row->queue == Queue::kPostponed && row->status != kStatusPostponed)) {
        return name + " is in queue " + std::string(QueueName(row->queue)) + " with status " +
               std::to_string(row->status);
      }
      const NameValueList keys = State(number, *row);
      const int64_t moved = Moved(id);
      const int64_t charged = StateSum(keys, "25");
      const int32_t talk = std::max(0, std::atoi(keys.Value("22").c_str()));
      talked_[number] = std::max(talked_[number], talk);
      if (charged != moved) {
        return name + " records " + MoneyText(charged) + " charged, the exchange moved " +
               MoneyText(moved);
      }
      if (archived && keys.Has("23") && StateSum(keys, "23") != moved) {
        return name + " records the final sum " + MoneyText(StateSum(keys, "23")) +
               ", the exchange moved " + MoneyText(moved);
      }
      int64_t services = 0;
      for (const std::string& code : ordered_[number]) services += ItemPrice(code);
      const int64_t most = TalkCost(perMinute_, talked_[number]) + services;
      if (moved > most) {
        return name + ": the exchange moved " + MoneyText(moved) + ", more than its talk of " +
               std::to_string(talked_[number]) + " s and its services at most (" + MoneyText(most) +
               ")";
      }
      // A talk to the priced number (the number dialled is kept in "19"); one dialled to no
      // number costs nothing here.
      if (archived && talk > 0 && keys.Value("19") == kIvanovPhone &&
          moved < TalkCost(perMinute_, talk)) {
        return name + " was archived after " + std::to_string(talk) +
               " s of talk, and the exchange moved only " + MoneyText(moved);
      }
    }
    return {};
  }

  std::filesystem::path dir_;
  std::ostringstream narration_;
  std::optional<TestDatabase> database_;
  std::optional<ExchangeDb> db_;
  std::optional<Workstation> ws_;
  std::optional<ScenarioRunner> runner_;
  int64_t perMinute_ = 0;
  std::map<int, int64_t> ids_;                    // order number -> database id
  std::map<int, std::set<std::string>> ordered_;  // every item code ever ordered, upper case
  std::map<int, int32_t> talked_;                 // the longest talk the blank ever recorded
};

// Random sequences that get somewhere: most steps take an order to its next stage (created,
// filled, party A attached, connected, talking, ended, archived), the others come between at
// random (saves, frees, loads, restarts, fills, releases, annuls, postpones, a lost server).
std::vector<Step> RandomSequence(std::mt19937& random, int length) {
  static const Act kForward[] = {Act::kCreate, Act::kFill, Act::kCallA,  Act::kConnect,
                                 Act::kTalk,   Act::kEnd,  Act::kArchive};
  static const Act kBetween[] = {Act::kSave,    Act::kSave,  Act::kFree,      Act::kLoad,
                                 Act::kRestart, Act::kFill,  Act::kTalk,      Act::kReleaseB,
                                 Act::kAnnul,   Act::kAnnul, Act::kPostpone,  Act::kArchive,
                                 Act::kConnect, Act::kEnd,   Act::kLoseServer};
  int stage[2] = {0, 0};
  bool loaded[2] = {false, false};
  std::vector<Step> steps;
  while (static_cast<int>(steps.size()) < length) {
    const int order = static_cast<int>(random() % 2);
    const int value = static_cast<int>(random() % 1000);
    Act act;
    if (stage[order] > 0 && !loaded[order] && random() % 4 != 0) {
      act = Act::kLoad;
    } else if (random() % 10 < 6 && stage[order] < 7) {
      act = kForward[stage[order]];
    } else {
      act = kBetween[random() % (sizeof kBetween / sizeof kBetween[0])];
    }
    switch (act) {
      case Act::kCreate:
      case Act::kLoad:
        loaded[order] = true;
        break;
      case Act::kFree:
        loaded[order] = false;
        break;
      case Act::kRestart:
        loaded[0] = loaded[1] = false;
        break;
      default:
        break;
    }
    for (int k = 0; k < 7; ++k) {
      if (act == kForward[k] && k == stage[order]) ++stage[order];
    }
    steps.push_back({act, order, value});
  }
  return steps;
}

class LedgerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("pt_ledger_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    setenv("PT_HOST_EXE", (dir_ / "pt-host").c_str(), 1);
    PT_SKIP_WITHOUT_SERVER(TestDatabase::FromEnvironment());
  }
  void TearDown() override {
    unsetenv("PT_HOST_EXE");
    std::filesystem::remove_all(dir_);
  }

  // The index of the step after which the ledger is first broken (its text in `why`), or -1.
  int FirstViolation(const std::vector<Step>& steps, std::string* why,
                     std::string* narration = nullptr) {
    LedgerRun run(dir_, ++runs_);
    for (size_t i = 0; i < steps.size(); ++i) {
      const std::string broken = run.Do(steps[i]);
      if (!broken.empty()) {
        if (why != nullptr) *why = broken;
        if (narration != nullptr) *narration = run.Narration();
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  // Leaves out steps one at a time for as long as the ledger still breaks without them.
  std::vector<Step> Shrink(std::vector<Step> steps) {
    for (size_t i = 0; i < steps.size();) {
      std::vector<Step> shorter = steps;
      shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
      const int at = FirstViolation(shorter, nullptr);
      if (at >= 0) {
        shorter.resize(static_cast<size_t>(at) + 1);
        steps = std::move(shorter);
      } else {
        ++i;
      }
    }
    return steps;
  }

  void ExpectLedgerHolds(const std::vector<Step>& steps) {
    std::string why, narration;
    const int at = FirstViolation(steps, &why, &narration);
    if (at < 0) return;
    std::vector<Step> prefix(steps.begin(), steps.begin() + at + 1);
    const std::vector<Step> shortest = Shrink(prefix);
    std::string shortWhy, shortNarration;
    FirstViolation(shortest, &shortWhy, &shortNarration);
    ADD_FAILURE() << "after step " << at + 1 << ": " << why << "\nshrunk to " << shortest.size()
                  << " steps: " << Describe(shortest) << "\n"
                  << shortWhy << "\n"
                  << shortNarration;
  }

  std::filesystem::path dir_;
  int runs_ = 0;
};

// Sequences that broke the ledger once, shrunk.
TEST_F(LedgerModel, KnownSequencesKeepTheLedger) {
  const std::vector<std::vector<Step>> cases = {
      // A talk saved, the blank freed (its open service left to the exchange) and loaded again,
      // then archived: one charge for one talk.
      {{Act::kCreate, 0, 0},
       {Act::kFill, 0, 0},
       {Act::kCallA, 0, 0},
       {Act::kConnect, 0, 0},
       {Act::kTalk, 0, 179},
       {Act::kEnd, 0, 0},
       {Act::kSave, 0, 0},
       {Act::kFree, 0, 0},
       {Act::kLoad, 0, 0},
       {Act::kArchive, 0, 0}},
      // The same through a workstation started again.
      {{Act::kCreate, 1, 0},
       {Act::kFill, 1, 3},
       {Act::kCallA, 1, 0},
       {Act::kConnect, 1, 0},
       {Act::kTalk, 1, 59},
       {Act::kEnd, 1, 0},
       {Act::kRestart, 0, 0},
       {Act::kLoad, 1, 0},
       {Act::kArchive, 1, 0}},
      // A service chosen twice is charged once.
      {{Act::kCreate, 0, 0},
       {Act::kFill, 0, 2},
       {Act::kCallA, 0, 0},
       {Act::kConnect, 0, 0},
       {Act::kTalk, 0, 30},
       {Act::kEnd, 0, 0},
       {Act::kArchive, 0, 0}},
      // An order without a priced number annulled with its services: what the blank records is
      // what the exchange moved.
      {{Act::kCreate, 0, 0}, {Act::kFill, 0, 5}, {Act::kCallA, 0, 0}, {Act::kAnnul, 0, 0}},
  };
  for (const std::vector<Step>& steps : cases) {
    SCOPED_TRACE(Describe(steps));
    ExpectLedgerHolds(steps);
  }
}

// A bounded run of random sequences; PT_LEDGER_SEQUENCES and PT_LEDGER_STEPS make it longer.
TEST_F(LedgerModel, RandomSequencesKeepTheLedger) {
  auto setting = [](const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : fallback;
  };
  const int sequences = setting("PT_LEDGER_SEQUENCES", 6);
  const int length = setting("PT_LEDGER_STEPS", 30);
  const unsigned seed = static_cast<unsigned>(setting("PT_LEDGER_SEED", 20261218));
  std::mt19937 random(seed);
  for (int i = 0; i < sequences; ++i) {
    const std::vector<Step> steps = RandomSequence(random, length);
    SCOPED_TRACE("sequence " + std::to_string(i + 1) + " of seed " + std::to_string(seed));
    ExpectLedgerHolds(steps);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace pt::host
