// Several workstations on one database: three pt-host processes run orders at the same time.
// Every order gets a number of its own and the accounts hold exactly what was charged, also
// when the money runs out while they work.
#include "host_process.h"
#include "scenario_fixture.h"

namespace pt::host {
namespace {

class ParallelWorkstations : public ScenarioTest {
 protected:
  static constexpr int kProcesses = 3;
  static constexpr int kOrders = 6;  // per process

  // kOrders orders from Moscow, each a talk of 61 s (two started minutes), archived.
  std::string Scenario() {
    const std::string path = (dir_ / "orders.json").string();
    std::ofstream(path) << R"({"steps": [
      {"do": "session", "operator": 17},
      {"do": "repeat", "times": )"
                        << kOrders << R"(, "steps": [
        {"do": "create", "order": "o", "code": "495", "phones": "3123456", "category": "0"},
        {"do": "call", "call": "A", "party": "A", "ani": "4957654321", "channel": 5, "state": 2},
        {"do": "attach", "order": "o", "call": "A"},
        {"do": "connect", "order": "o", "channel": 7},
        {"do": "talk", "order": "o", "seconds": 61},
        {"do": "end", "order": "o"},
        {"do": "archive", "order": "o"},
        {"do": "free", "order": "o"}
      ]}
    ]})";
    return path;
  }

  std::vector<HostProcess> RunAll(const std::vector<std::string>& extra) {
    const std::string scenario = Scenario();
    std::vector<HostProcess> all;
    for (int i = 0; i < kProcesses; ++i) {
      std::vector<std::string> args = {"run", scenario, "--db", database_->Location(), "--quiet"};
      args.insert(args.end(), extra.begin(), extra.end());
      all.push_back(StartHost(args, dir_, "ws" + std::to_string(i)));
    }
    for (HostProcess& p : all) WaitHost(p);
    return all;
  }

  int64_t Scalar(const std::string& sql) {
    auto s = db_->Db().Prepare(sql);
    s.Step();
    return s.Int(0);
  }
};

TEST_F(ParallelWorkstations, OrderNumbersAreUniqueAndBalancesExact) {
  db_->Db().Exec("UPDATE calling_points SET balance = 10000000 WHERE id = 1");  // 1000.00
  const int64_t before = Balance(kMoscow);
  for (const HostProcess& p : RunAll({})) EXPECT_EQ(p.exitCode, 0) << p.Err();
  const int64_t orders = kProcesses * kOrders;
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM orders"), orders);
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT order_number) FROM orders"), orders);
  EXPECT_EQ(Scalar("SELECT MAX(order_number) FROM orders"), orders);
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM orders WHERE queue = 'archived'"), orders);
  const int64_t cost = 2 * PerMinute(kMoscow, kIvanovPhone);
  EXPECT_EQ(Balance(kMoscow), before - orders * cost);
  EXPECT_EQ(Scalar("SELECT SUM(amount) FROM account_moves WHERE calling_point = 1"),
            -orders * cost);
}

TEST_F(ParallelWorkstations, MoneyRunningOutNeverTakesAnAccountBelowZero) {
  // 100.00 pays for three of the eighteen orders: the others are refused or cut.
  db_->Db().Exec("UPDATE calling_points SET balance = 1000000 WHERE id = 1");
  const int64_t before = Balance(kMoscow);
  for (const HostProcess& p : RunAll({"--lenient"})) EXPECT_EQ(p.exitCode, 0) << p.Err();
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT order_number) FROM orders"),
            Scalar("SELECT COUNT(*) FROM orders"));
  const int64_t charged = -Scalar("SELECT SUM(amount) FROM account_moves WHERE calling_point = 1");
  EXPECT_GE(Balance(kMoscow), 0);
  EXPECT_EQ(Balance(kMoscow), before - charged);
  EXPECT_GT(charged, 0);
  EXPECT_EQ(Scalar("SELECT COALESCE(SUM(cost), 0) FROM tariff_services WHERE calling_point = 1"),
            charged);
}

}  // namespace
}  // namespace pt::host
