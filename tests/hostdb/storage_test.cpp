// The exchange's storage, the same cases on both engines (an SQLite file and a PostgreSQL
// database): orders and queues, directory searches, the longest-prefix rules, tariff items,
// order numbers across workstations, charges that never take an account below zero, and a
// lost server connection.
#include <gtest/gtest.h>

#include <thread>

#include "db_fixture.h"
#include "exchange/exchange_db.h"
#include "exchange/pg_db.h"
#include "fixtures/test_database.h"

namespace pt::host {
namespace {

using Engine = SqlDb::Engine;

// Runs each test of the suite once for each engine, on a database of its own that database_ holds
// for the length of the test. Tests open it by Location(), as often as they need, so several
// connections can share one exchange.
class Storage : public DbTest, public ::testing::WithParamInterface<Engine> {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Comes before the database is made. When the test is skipped, database_ stays empty, and the
    // reset in TearDown then does nothing.
    PT_SKIP_WITHOUT_SERVER(GetParam());
    database_.emplace(GetParam(), dir_, "exchange.db");
  }
  void TearDown() override {
    // The database was made in dir_, which belongs to the base, so it is let go before the base
    // tears down.
    database_.reset();
    DbTest::TearDown();
  }
  const std::string& Location() const { return database_->Location(); }
  ExchangeDb Create() { return ExchangeDb::Create(Location()); }

  std::optional<TestDatabase> database_;
};

// For points the test has added itself: the optional is dereferenced without a check.
int64_t BalanceOf(ExchangeDb& db, int32_t point) {
  return db.CallingPointById(point)->balance;
}

TEST_P(Storage, CreateRefusesAnExchangeThatIsThereAndOpenFindsWhatWasWritten) {
  {
    // The block closes this connection before the second Create, so the refusal comes from what is
    // stored and not from a database still in use.
    auto db = Create();
    db.AddCallingPoint({7, "495", "МОСКВА", "495", 123456});
  }
  try {
    Create();
    ADD_FAILURE() << "created twice";
  } catch (const DbError& e) {
    // The SQLite message is compared from the file's path on; for PostgreSQL the comparison begins
    // at the colon and leaves out what stands before it.
    const std::string expected = GetParam() == Engine::kSqlite
                                     ? Location() + ": the file already exists"
                                     : ": the database already holds an exchange";
    EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
  }
  auto db = ExchangeDb::Open(Location());
  auto point = db.CallingPointById(7);
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(point->name, "МОСКВА");
  EXPECT_EQ(point->balance, 123456);
}

TEST_P(Storage, ReadOnlyOpeningReadsAndRefusesToWrite) {
  Create().AddCallingPoint({7, "495", "МОСКВА", "495", 100});
  auto db = ExchangeDb::OpenReadOnly(Location());
  EXPECT_EQ(BalanceOf(db, 7), 100);
  EXPECT_THROW(db.AddToBalance(7, 5, 0, "no"), DbError);
  // A second, writable connection confirms that the refused call left the balance at 100, beyond
  // what the read-only one reports.
  auto writer = ExchangeDb::Open(Location());
  EXPECT_EQ(BalanceOf(writer, 7), 100);
}

TEST_P(Storage, OrdersMoveBetweenQueues) {
  auto db = Create();
  OrderRow order;
  order.hostHandle = 1001;
  order.orderTime = 45000.5;
  db.AddNumberedOrder(order);
  const int64_t id = order.id;
  const Queue moves[] = {Queue::kPostponed, Queue::kOpen, Queue::kArchived, Queue::kAnnulled};
  for (Queue q : moves) {
    // The status differs for each queue, so a move that changed the queue but kept the old status
    // would be noticed. The order must then be found in the new queue alone, with its time
    // unchanged.
    db.SetOrderQueue(id, q, static_cast<int32_t>(q) + 10);
    auto row = db.OrderByHostHandle(1001);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->queue, q);
    EXPECT_EQ(row->status, static_cast<int32_t>(q) + 10);
    EXPECT_EQ(row->orderTime, 45000.5);
    auto inQueue = db.OrdersInQueue(q);
    ASSERT_EQ(inQueue.size(), 1u);
    EXPECT_EQ(inQueue[0].id, id);
  }
  db.SetOrderState(id, "1=5\r\n11=ИВАНОВ\r\n");
  EXPECT_EQ(db.OrderById(id)->state, "1=5\r\n11=ИВАНОВ\r\n");
  EXPECT_FALSE(db.OrderByHostHandle(1002).has_value());
  // An order without a host handle yet keeps none, and times keep every bit.
  OrderRow loose;
  // More digits than a float or a short decimal text would keep. The comparison below is exact, so
  // the value has to go through the database as a full double.
  loose.orderTime = 46000.123456789012;
  db.AddNumberedOrder(loose);
  EXPECT_EQ(db.OrderById(loose.id)->hostHandle, 0u);
  EXPECT_EQ(db.OrderById(loose.id)->orderTime, 46000.123456789012);
  db.DeleteOrder(loose.id);
  EXPECT_FALSE(db.OrderById(loose.id).has_value());
}

TEST_P(Storage, SettlementNamesMatchTheirBeginningInAnyLetterCase) {
  auto db = Create();
  db.AddSettlement({0, "8495", {"МОСКВА", "МОСКВА-ЦЕНТР"}, {}, 0, 77});
  db.AddSettlement({0, "84822", {"ТВЕРЬ"}, {}, 0, 69});
  db.AddSettlement({0, "84852", {"ЁЛКИНО"}, {}, 0, 1});
  db.AddSettlement({0, "81111", {"A_B"}, {}, 0, 2});
  struct Case {
    std::string text;
    std::vector<std::string> codes;
  };
  // A name matches from its beginning, so ЦЕНТР finds nothing until a leading % allows any text
  // before it. Letter case is ignored for Cyrillic too, but Е and Ё stay different letters. A text
  // ending in a backslash must find nothing rather than break the search. Moscow is listed once,
  // though both its names begin with МОС.
  const Case cases[] = {
      {"МОС", {"8495"}},
      {"мос", {"8495"}},
      {"ЦЕНТР", {}},
      {"%ЦЕНТР", {"8495"}},
      {"%", {"81111", "84822", "84852", "8495"}},
      {"ЕЛКИНО", {}},
      {"ёлк", {"84852"}},
      {"A_", {"81111"}},
      {"AxB", {}},
      {"a\\", {}},
      {"Т", {"84822"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> codes;
    for (const auto& s : db.SettlementsByName(c.text, 100)) codes.push_back(s.code);
    EXPECT_EQ(codes, c.codes) << c.text;
  }
  // The second argument limits the number of rows: four settlements match, two are returned.
  EXPECT_EQ(db.SettlementsByName("%", 2).size(), 2u);
  auto moscow = db.SettlementByCode("8495");
  ASSERT_TRUE(moscow.has_value());
  EXPECT_EQ(moscow->names, (std::vector<std::string>{"МОСКВА", "МОСКВА-ЦЕНТР"}));
  EXPECT_EQ(moscow->dirValue, 77);
}

TEST_P(Storage, LongestPrefixWinsAndAPointsOwnRuleBeatsTheGeneralOne) {
  auto db = Create();
  db.AddTranslationRule({-1, "3", "3", "78123", "3"});
  db.AddTranslationRule({-1, "31", "31", "781231", "31"});
  db.AddTranslationRule({4, "3", "3", "POINT4", "3"});
  db.AddPrice({-1, "7812", "ANY", 200000, 120000});
  db.AddPrice({2, "7812", "TWO", 120000, 75000});
  db.AddPrice({-1, "78123", "LONGER", 1, 1});
  struct Case {
    int32_t point;
    std::string number;
    // In the price cases below this field holds the expected destination.
    std::string tariff;  // empty: no rule
  };
  // Length is compared first, and the point's own rule matters only between equal prefixes. Point
  // 4 gets its own rule for 3923456, where both candidates are 3, but for 3123456 the general rule
  // 31 is longer and wins.
  const Case rules[] = {
      {0, "3123456", "781231"}, {0, "3923456", "78123"}, {4, "3923456", "POINT4"},
      {4, "3123456", "781231"}, {0, "9123456", ""},
  };
  for (const Case& c : rules) {
    auto rule = db.TranslationFor(c.point, c.number);
    EXPECT_EQ(rule ? rule->tariff : "", c.tariff) << c.point << " " << c.number;
  }
  // Prices follow the same order: for 78124 point 2 gets its own row and point 1 the general one,
  // while for 78123 the longer general prefix beats point 2's own 7812.
  const Case prices[] = {
      {2, "78124", "TWO"},
      {1, "78124", "ANY"},
      {2, "78123", "LONGER"},
      {1, "7495", ""},
  };
  for (const Case& c : prices) {
    auto price = db.PriceFor(c.point, c.number);
    EXPECT_EQ(price ? price->destination : "", c.tariff) << c.point << " " << c.number;
  }
}

TEST_P(Storage, TariffItemsAndErrorTexts) {
  auto db = Create();
  db.AddTariffItem({16, "UVED", "!1Уведомление", 50000});
  db.AddTariffItem({1000, "НО", "!2Нет ответа", 0});
  EXPECT_EQ(db.TariffItemByCode("uved")->number, 16) << "codes in any letter case";
  EXPECT_EQ(db.TariffItemByCode("НО")->name, "!2Нет ответа");
  EXPECT_FALSE(db.TariffItemByCode("NONE").has_value());
  EXPECT_EQ(db.TariffItems().size(), 2u);
  db.SetTariffErrorText(0, 5, "first");
  // Writing the same index and code again replaces the text. The lookup itself does not fall back
  // to index 0, as the missing text for index 1 shows; the query answerer adds that fallback.
  db.SetTariffErrorText(0, 5, "Счет заблокирован");
  EXPECT_EQ(db.TariffErrorText(0, 5), "Счет заблокирован");
  EXPECT_FALSE(db.TariffErrorText(1, 5).has_value());
}

TEST_P(Storage, ChargeTakesAtMostWhatTheAccountHolds) {
  struct Case {
    int64_t balance, amount, taken;
  };
  // A charge larger than the balance takes what is there, 30000 of 150000, and reports that
  // amount. An account at zero or already below it gives nothing and keeps its balance, so -5000
  // stays -5000.
  const Case cases[] = {{50000, 20000, 20000}, {50000, 50000, 50000}, {30000, 150000, 30000},
                        {0, 10000, 0},         {-5000, 10000, 0},     {40000, 0, 0}};
  auto db = Create();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + " " + std::to_string(c.amount));
    db.Db().Exec("DELETE FROM account_moves; DELETE FROM calling_points");
    db.AddCallingPoint({7, "495", "MOSCOW", "495", c.balance});
    EXPECT_EQ(db.Charge(7, c.amount, 42, "talk"), c.taken);
    EXPECT_EQ(BalanceOf(db, 7), c.balance - c.taken);
    auto s = db.Db().Prepare("SELECT COUNT(*), COALESCE(SUM(amount), 0) FROM account_moves");
    s.Step();
    // A charge that took nothing leaves no movement, so the rows in account_moves always add up to
    // the change in the balance.
    EXPECT_EQ(s.Int(0), c.taken > 0 ? 1 : 0);
    EXPECT_EQ(s.Int(1), -c.taken);
  }
  db.AddToBalance(7, 150000, 43, "paid in");
  EXPECT_EQ(BalanceOf(db, 7), 40000 + 150000);
  // Amounts are counted as charged, so money paid in comes out negative. The last case charged 0,
  // which leaves the 150000 as the one movement.
  EXPECT_EQ(db.ChargedSince(0, {42, 43}), (std::vector<std::pair<int32_t, int64_t>>{{7, -150000}}));
}

TEST_P(Storage, OrderNumbersComeWithTheRowAcrossConnections) {
  Create();
  auto a = ExchangeDb::Open(Location());
  auto b = ExchangeDb::Open(Location());
  std::vector<int32_t> numbers;
  for (int i = 0; i < 6; ++i) {
    OrderRow row;
    (i % 2 == 0 ? a : b).AddNumberedOrder(row);
    EXPECT_GT(row.id, 0);
    numbers.push_back(row.orderNumber);
  }
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
}

// Workstations that charge one account at the same moment: each charge reads the balance it
// takes from after the others' charges, so the sum taken never passes what the account held.
TEST_P(Storage, ConcurrentChargesNeverTakeAnAccountBelowZero) {
  constexpr int kWorkstations = 4;
  constexpr int kCharges = 40;
  constexpr int64_t kBalance = 1000000;  // 100 charges of 10000 across 160 tries
  Create().AddCallingPoint({7, "495", "MOSCOW", "495", kBalance});
  // One slot for each worker, sized before the threads start. No two threads write the same
  // element, so no lock is needed, and the sums are read after the join.
  std::vector<int64_t> taken(kWorkstations, 0);
  std::vector<std::string> errors(kWorkstations);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkstations; ++w) {
    workers.emplace_back([&, w] {
      try {
        // Each worker opens its own connection, as separate workstations would; sharing one would
        // not test how the database orders the charges.
        auto db = ExchangeDb::Open(Location());
        for (int i = 0; i < kCharges; ++i) taken[w] += db.Charge(7, 10000, w, "talk");
      } catch (const std::exception& e) {
        // An exception that left the thread function would end the whole program, so its text is
        // kept and checked on the main thread.
        errors[w] = e.what();
      }
    });
  }
  for (auto& t : workers) t.join();
  for (const std::string& e : errors) EXPECT_EQ(e, "");
  int64_t total = 0;
  for (int64_t t : taken) total += t;
  auto db = ExchangeDb::Open(Location());
  // 160 tries of 10000 ask for 1600000 from an account of 1000000. Exactly 100 succeed in full and
  // 60 take nothing, whichever worker makes them, and the movements must show the same 100.
  EXPECT_EQ(total, kBalance);
  EXPECT_EQ(BalanceOf(db, 7), 0);
  auto s = db.Db().Prepare("SELECT COUNT(*), SUM(amount) FROM account_moves");
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(s.Int(0), kBalance / 10000);
  EXPECT_EQ(s.Int(1), -kBalance);
}

TEST_P(Storage, SampleHasTheDirectoryAndTariffsOfTheExchange) {
  auto db = Create();
  db.CreateSample();
  auto moscow = db.SettlementByCode("8495");
  ASSERT_TRUE(moscow.has_value());
  EXPECT_EQ(moscow->names.front(), "МОСКВА");
  EXPECT_FALSE(db.SubscribersByName("ИВАНОВ", 100).empty());
  auto point = db.CallingPointByAni("4951234567");
  // Follows one call through the sample: the calling number gives the point, the point and the
  // local number give a tariff prefix, and that prefix must have a price. A sample with one link
  // missing could not price a call.
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(point->code, "495");
  auto rule = db.TranslationFor(point->id, "3123456");
  ASSERT_TRUE(rule.has_value());
  EXPECT_TRUE(db.PriceFor(point->id, rule->tariff + "123456").has_value());
  bool service = false, note = false;
  for (const auto& item : db.TariffItems()) {
    // Numbers 16 to 999 are counted as services and 1000 to 1999 as notes; the sample must hold at
    // least one of each.
    service |= item.number >= 16 && item.number <= 999;
    note |= item.number >= 1000 && item.number <= 1999;
  }
  EXPECT_TRUE(service && note);
}

// The engine's name becomes part of the test name, so a failure shows which engine it came from.
INSTANTIATE_TEST_SUITE_P(Engines, Storage, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const auto& info) { return TestDatabase::NameOf(info.param); });

// A server connection lost inside a transaction: the transaction fails and is rolled back (the
// charge is not half made), statements before its rollback are refused, and the next one after
// it reconnects.
TEST(ServerStorage, ALostConnectionRollsBackTheTransactionAndTheNextStatementReconnects) {
  PT_SKIP_WITHOUT_SERVER(Engine::kPostgres);
  TestDatabase database(Engine::kPostgres, "", "");
  auto db = ExchangeDb::Create(database.Location());
  db.AddCallingPoint({7, "495", "MOSCOW", "495", 100000});
  // A second connection, needed both to end the first one's server process and to look at the
  // balance without going through the lost connection.
  auto admin = ExchangeDb::Open(database.Location());
  const int pid = static_cast<PgDb&>(db.Db()).BackendPid();
  std::string error;
  try {
    Transaction t(db.Db());
    // Sets the balance to 0 inside the open transaction. If any of it survived, the checks for
    // 100000 below would fail.
    db.Db().Run("UPDATE calling_points SET balance = 0 WHERE id = ?1", 7);
    admin.Db().Run("SELECT pg_terminate_backend(CAST(?1 AS integer))", pid);
    // The first statement on db after its server process was ended, so the loss comes to light
    // here. The exception skips Commit, and the Transaction is destroyed on the way to the
    // handler.
    db.AddToBalance(7, -5, 1, "lost");
    t.Commit();
  } catch (const DbError& e) {
    error = e.what();
  }
  EXPECT_NE(error.find("the connection to the server was lost"), std::string::npos) << error;
  EXPECT_EQ(BalanceOf(admin, 7), 100000) << "nothing of the transaction stays";
  EXPECT_FALSE(db.Db().InTransaction());
  EXPECT_EQ(BalanceOf(db, 7), 100000) << "the next statement reconnects";
  // A different process number proves that the balance above was read over a new connection.
  EXPECT_NE(static_cast<PgDb&>(db.Db()).BackendPid(), pid);
}

}  // namespace
}  // namespace pt::host
