// A workstation whose connection to the database server the server ended between two steps (a
// restart, an administrator): the next step connects again and the run goes on as if nothing
// happened. A connection lost inside a step is MoneyRules.AServerConnectionLostInTheCharge...
#include "exchange/pg_db.h"
#include "scenario_fixture.h"

namespace pt::host {
namespace {

using ServerConnection = ScenarioTest;

TEST_F(ServerConnection, AConnectionEndedBetweenStepsIsReplacedByTheNextStep) {
  if (database_->engine() != SqlDb::Engine::kPostgres) {
    GTEST_SKIP() << "the exchange is in a file here (PT_TEST_ENGINE=postgres runs this)";
  }
  Run(R"([{"do": "session", "operator": 17},
          {"do": "create", "order": "a", "code": "495", "phones": "3123456"}])");
  const int before = static_cast<PgDb&>(db_->Db()).BackendPid();
  auto admin = ExchangeDb::Open(database_->Location());
  admin.Db().Run("SELECT pg_terminate_backend(CAST(?1 AS integer))", before);
  // The server ends the connection a moment after it was told to: wait until this side sees it.
  bool gone = false;
  for (int i = 0; i < 1000 && !gone; ++i) {
    gone = !static_cast<PgDb&>(db_->Db()).Connected();
    if (!gone) usleep(10000);
  }
  ASSERT_TRUE(gone);
  Run(R"([{"do": "save", "order": "a"},
          {"do": "create", "order": "b", "code": "495", "phones": "3123456"},
          {"do": "archive", "order": "b"},
          {"do": "save", "order": "b"}])");
  EXPECT_NE(static_cast<PgDb&>(db_->Db()).BackendPid(), before);
  EXPECT_EQ(Row("b").queue, Queue::kArchived);
  auto s = admin.Db().Prepare("SELECT COUNT(*) FROM orders");
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(s.Int(0), 2);
}

}  // namespace
}  // namespace pt::host
