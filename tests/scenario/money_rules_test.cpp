// The exchange keeps the money right: a refused call is not connected and costs nothing, a talk
// ends where the account's money ends, nobody talks without a connected called party, no
// account goes below zero, and a charge is written with the order's state.
#include <QApplication>
#include <QLineEdit>

#include "scenario_fixture.h"

namespace pt::host {
namespace {

class MoneyRules : public ScenarioTest {
 protected:
  void SetBalance(int32_t point, int64_t amount) {
    db_->Db()
        .Prepare("UPDATE calling_points SET balance = ?2 WHERE id = ?1")
        .Bind(1, point)
        .Bind(2, amount)
        .Run();
  }
  RunSummary RunSteps(const std::string& stepsJson) {
    return runner_->Run(nlohmann::json::parse("{\"steps\": " + stepsJson + "}"), "scenario");
  }
  int64_t MovesOf(int32_t point) {
    auto s = db_->Db().Prepare(
        "SELECT COALESCE(SUM(amount), 0) FROM account_moves WHERE calling_point = ?1");
    s.Bind(1, point);
    s.Step();
    return s.Int(0);
  }
};

constexpr int64_t kRub = 10000;

// A connection refused for want of money: the called party is released and nothing is charged,
// and the form shown takes the phones again (the exchange asks it to follow the call gone).
TEST_F(MoneyRules, RefusedCallIsNeitherConnectedNorCharged) {
  constexpr int32_t kTver = 2;
  SetBalance(kTver, 1 * kRub);
  const RunSummary refused = RunSteps(R"([
    {"do": "session", "operator": 17},
    {"do": "create", "order": "o"},
    {"do": "show", "order": "o"},
    {"do": "fill", "order": "o", "code": "4822", "surname": "ПЕТРОВ", "zakdur": "180"},
    {"do": "show", "order": "o"},
    {"do": "call", "call": "A", "party": "A", "ani": "4822123456", "channel": 5, "state": 2},
    {"do": "attach", "order": "o", "call": "A"},
    {"do": "connect", "order": "o", "channel": 7, "expect": "refused"},
    {"do": "expect", "answer": false, "shown": "Недостаточно денег для разговора!"}
  ])");
  QLineEdit* phones = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->objectName() == QStringLiteral("fmIncomingMTF")) {
      phones = w->findChild<QLineEdit*>(QStringLiteral("edDestPhones"));
    }
  }
  ASSERT_NE(phones, nullptr) << "the form is shown";
  EXPECT_FALSE(phones->isReadOnly()) << "the phones take input again";
  const RunSummary after = RunSteps(R"([
    {"do": "talk", "order": "o", "seconds": 180, "expect": "refused"},
    {"do": "end", "order": "o"},
    {"do": "postpone", "order": "o", "expect": true},
    {"do": "expect", "order": "o", "queue": "postponed",
     "state": {"20": null, "22": null, "25": null}}
  ])");
  for (const RunSummary* summary : {&refused, &after}) {
    EXPECT_FALSE(summary->broken) << summary->error << narration_.str();
    EXPECT_EQ(summary->failedChecks, 0) << summary->error << narration_.str();
    EXPECT_TRUE(summary->problems.empty()) << summary->problems.front();
    EXPECT_EQ(summary->refused, 1);
  }
  EXPECT_EQ(Balance(kTver), 1 * kRub);
  EXPECT_EQ(MovesOf(kTver), 0);
  // The exchange released the refused call and the blank no longer holds it.
  const CallModel* b = ws_->Call(runner_->CallNamed("B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->state, 0);
  EXPECT_EQ(ws_->Order(runner_->OrderNamed("o"))->callB, 0u);
}

TEST_F(MoneyRules, UnexpectedRefusalIsAProblemOfTheRun) {
  constexpr int32_t kTver = 2;
  SetBalance(kTver, 1 * kRub);
  const RunSummary summary = RunSteps(R"([
    {"do": "session", "operator": 17},
    {"do": "create", "order": "o"},
    {"do": "fill", "order": "o", "code": "4822", "surname": "ПЕТРОВ"},
    {"do": "call", "call": "A", "party": "A", "ani": "4822123456", "channel": 5, "state": 2},
    {"do": "attach", "order": "o", "call": "A"},
    {"do": "connect", "order": "o", "channel": 7},
    {"do": "talk", "order": "o", "seconds": 180}
  ])");
  EXPECT_FALSE(summary.broken) << summary.error;
  // The refused connection, the talk that could not be, the message shown to the operator.
  ASSERT_EQ(summary.problems.size(), 3u) << narration_.str();
  EXPECT_NE(summary.problems[0].find("step 6: the module refused to connect"), std::string::npos)
      << summary.problems[0];
  EXPECT_NE(summary.problems[1].find("step 7: order \"o\" has no connected called party"),
            std::string::npos)
      << summary.problems[1];
  EXPECT_NE(summary.problems[2].find("Недостаточно денег для разговора!"), std::string::npos)
      << summary.problems[2];
  EXPECT_EQ(Balance(kTver), 1 * kRub);
}

TEST_F(MoneyRules, TalkEndsWhereTheMoneyEnds) {
  struct Case {
    int64_t balance;
    const char* services;
    int offered, talked;
  };
  // Moscow to the city: 15.00 a minute; the notification service 5.00.
  const Case cases[] = {
      {20 * kRub, "УВЕД", 180, 60},    // 15.00 left after the service: one minute
      {50 * kRub, "", 240, 180},       // three whole minutes
      {29 * kRub, "", 100, 60},        // the second minute is not paid for
      {500 * kRub, "УВЕД", 125, 125},  // plenty: the parties hang up themselves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + " " + c.services);
    TearDown();
    SetUp();
    SetBalance(kMoscow, c.balance);
    const std::string fields =
        *c.services ? "\"services\": \"" + std::string(c.services) + "\"" : "";
    Run(Then(OrderFromMoscow(fields), R"([
      {"do": "connect", "order": "o", "channel": 7},
      {"do": "talk", "order": "o", "seconds": )" +
                                          std::to_string(c.offered) + R"(},
      {"do": "end", "order": "o"},
      {"do": "archive", "order": "o", "expect": true},
      {"do": "expect", "order": "o", "state": {"22": ")" +
                                          std::to_string(c.talked) + R"("}}
    ])"));
    const int64_t services = *c.services ? db_->TariffItemByCode(c.services)->price : 0;
    const int64_t cost = (c.talked + 59) / 60 * PerMinute(kMoscow, kIvanovPhone) + services;
    EXPECT_EQ(Balance(kMoscow), c.balance - cost);
    EXPECT_GE(Balance(kMoscow), 0);
    EXPECT_EQ(MovesOf(kMoscow), -cost);
  }
}

TEST_F(MoneyRules, NoTalkWithoutAConnectedCalledParty) {
  struct Case {
    const char* what;
    std::string steps;
    const char* talked;  // key 22 after all; nullptr: none
  };
  const Case cases[] = {
      {"without connect", R"([{"do": "talk", "order": "o", "seconds": 90, "expect": "refused"}])",
       nullptr},
      {"after the talk ended", R"([
        {"do": "connect", "order": "o", "channel": 7},
        {"do": "talk", "order": "o", "seconds": 30},
        {"do": "end", "order": "o"},
        {"do": "talk", "order": "o", "seconds": 90, "expect": "refused"}])",
       "30"},
      {"with only a call of party B attached", R"([
        {"do": "call", "call": "B", "party": "B", "channel": 7, "state": 2},
        {"do": "attach", "order": "o", "call": "B"},
        {"do": "talk", "order": "o", "seconds": 90, "expect": "refused"}])",
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const int64_t before = Balance(kMoscow);
    const RunSummary summary = RunSteps(Then(OrderFromMoscow(""), c.steps));
    EXPECT_FALSE(summary.broken) << summary.error;
    EXPECT_EQ(summary.failedChecks, 0) << summary.error << narration_.str();
    EXPECT_TRUE(summary.problems.empty()) << summary.problems.front();
    SendResult r;
    NameValueList state(ws_->SavedState(runner_->OrderNamed("o"), &r).value_or(""));
    if (c.talked == nullptr) {
      EXPECT_FALSE(state.Has("22"));
      EXPECT_FALSE(state.Has("20"));  // no talk start (30.12.1899) recorded
    } else {
      EXPECT_EQ(state.Value("22"), c.talked);
    }
    Run(R"([{"do": "archive", "order": "o"}])");
    const int64_t cost = c.talked == nullptr
                             ? 0
                             : PerMinute(kMoscow, kIvanovPhone) * ((std::stoi(c.talked) + 59) / 60);
    EXPECT_EQ(Balance(kMoscow), before - cost);
  }
}

TEST_F(MoneyRules, AccountNeverGoesBelowZero) {
  // Another workstation takes money from the same account while the talk goes on: the charge at
  // the end takes what is left and the shortfall is reported.
  SetBalance(kMoscow, 20 * kRub);
  const RunSummary first = RunSteps(Then(OrderFromMoscow(""), R"([
    {"do": "connect", "order": "o", "channel": 7},
    {"do": "talk", "order": "o", "seconds": 60}
  ])"));
  EXPECT_TRUE(first.problems.empty());
  SetBalance(kMoscow, 3 * kRub);
  const RunSummary second = RunSteps(R"([
    {"do": "end", "order": "o"},
    {"do": "archive", "order": "o", "expect": true}
  ])");
  EXPECT_FALSE(second.broken) << second.error;
  EXPECT_EQ(Balance(kMoscow), 0);
  EXPECT_EQ(MovesOf(kMoscow), -3 * kRub);
  ASSERT_EQ(second.problems.size(), 1u);
  EXPECT_NE(second.problems[0].find("cost 15.00"), std::string::npos) << second.problems[0];
  EXPECT_NE(second.problems[0].find("paid only 3.00"), std::string::npos) << second.problems[0];
  ASSERT_EQ(second.charged.size(), 1u);
  EXPECT_EQ(second.charged[0].second, 3 * kRub);
}

TEST_F(MoneyRules, ChargeIsWrittenWithTheOrdersState) {
  // No "save" step: the charge's transaction carries the order's state after it.
  const int64_t before = Balance(kMoscow);
  const RunSummary summary = RunSteps(Then(OrderFromMoscow(""), R"([
    {"do": "connect", "order": "o", "channel": 7},
    {"do": "talk", "order": "o", "seconds": 90},
    {"do": "end", "order": "o"},
    {"do": "archive", "order": "o", "expect": true}
  ])"));
  EXPECT_TRUE(summary.problems.empty());
  const int64_t cost = 2 * PerMinute(kMoscow, kIvanovPhone);
  EXPECT_EQ(Balance(kMoscow), before - cost);
  NameValueList state(Row("o").state);
  EXPECT_EQ(state.Value("25"), StateMoney(cost));
  EXPECT_EQ(state.Value("22"), "90");
  EXPECT_EQ(summary.archived, 1);
  EXPECT_EQ(summary.created, 1);
  ASSERT_EQ(summary.charged.size(), 1u);
  EXPECT_EQ(summary.charged[0].first, "МОСКВА");
  EXPECT_EQ(summary.charged[0].second, cost);
}

// The connection to the database server dies while the archive charges the talk (the server
// ends the workstation's connection from inside the charge): the step fails and says so, no money
// moves, and the next step works on a new connection.
TEST_F(MoneyRules, AServerConnectionLostInTheChargeRollsTheChargeBack) {
  if (database_->engine() != SqlDb::Engine::kPostgres) {
    GTEST_SKIP() << "the exchange is in a file here (PT_TEST_ENGINE=postgres runs this)";
  }
  const int64_t before = Balance(kMoscow);
  auto admin = ExchangeDb::Open(database_->Location());
  admin.Db().Exec(
      "CREATE FUNCTION pt_lose_connection() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
      "PERFORM pg_terminate_backend(pg_backend_pid()); PERFORM pg_sleep(5); RETURN NEW; END $$;"
      "CREATE TRIGGER pt_lose BEFORE INSERT ON account_moves "
      "FOR EACH ROW EXECUTE FUNCTION pt_lose_connection();");
  const RunSummary lost = RunSteps(Then(OrderFromMoscow(""), R"([
    {"do": "connect", "order": "o", "channel": 7},
    {"do": "talk", "order": "o", "seconds": 90},
    {"do": "end", "order": "o"},
    {"do": "archive", "order": "o"}
  ])"));
  EXPECT_FALSE(lost.broken) << lost.error << narration_.str();
  bool said = false;
  for (const std::string& p : lost.problems) {
    said |= p.find("connection to the server") != std::string::npos;
  }
  EXPECT_TRUE(said) << narration_.str();
  admin.Db().Exec("DROP TRIGGER pt_lose ON account_moves");
  EXPECT_EQ(Balance(kMoscow), before);
  EXPECT_EQ(MovesOf(kMoscow), 0);
  EXPECT_NE(NameValueList(Row("o").state).Value("25"),
            StateMoney(2 * PerMinute(kMoscow, kIvanovPhone)))
      << "the state that goes with the charge was rolled back with it";

  Run(R"([{"do": "create", "order": "p", "code": "495", "phones": "3123456"},
          {"do": "save", "order": "p"}])");
  EXPECT_NE(Row("p").id, 0) << "the next step connects again";
}

}  // namespace
}  // namespace pt::host
