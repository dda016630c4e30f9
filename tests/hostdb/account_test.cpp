// The database side of several workstations: order numbers taken with the row, charges that
// never take an account below zero, write transactions that wait their turn, and a database
// with a table missing called damaged.
#include "db_fixture.h"
#include "exchange/sqlite_db.h"

#include <sqlite3.h>

namespace pt::host {
namespace {

using AccountDb = DbTest;

int64_t BalanceOf(ExchangeDb& db, int32_t point) {
  return db.CallingPointById(point)->balance;
}

TEST_F(AccountDb, ChargeTakesAtMostWhatTheAccountHolds) {
  struct Case {
    int64_t balance, amount, taken;
  };
  const Case cases[] = {{50000, 20000, 20000}, {50000, 50000, 50000}, {30000, 150000, 30000},
                        {0, 10000, 0},         {-5000, 10000, 0},     {40000, 0, 0}};
  auto db = ExchangeDb::Create(PathOf("x.db"));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.balance) + " " + std::to_string(c.amount));
    db.Db().Exec("DELETE FROM account_moves; DELETE FROM calling_points");
    db.AddCallingPoint({7, "495", "MOSCOW", "495", c.balance});
    EXPECT_EQ(db.Charge(7, c.amount, 42, "talk"), c.taken);
    EXPECT_EQ(BalanceOf(db, 7), c.balance - c.taken);
    auto s = db.Db().Prepare("SELECT COUNT(*), COALESCE(SUM(amount), 0) FROM account_moves");
    s.Step();
    EXPECT_EQ(s.Int(0), c.taken > 0 ? 1 : 0);
    EXPECT_EQ(s.Int(1), -c.taken);
  }
}

TEST_F(AccountDb, OrderNumbersComeWithTheRowAcrossConnections) {
  ExchangeDb::Create(PathOf("x.db"));
  auto a = ExchangeDb::Open(PathOf("x.db"));
  auto b = ExchangeDb::Open(PathOf("x.db"));
  std::vector<int32_t> numbers;
  for (int i = 0; i < 6; ++i) {
    OrderRow row;
    (i % 2 == 0 ? a : b).AddNumberedOrder(row);
    EXPECT_GT(row.id, 0);
    numbers.push_back(row.orderNumber);
  }
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(a.OrderById(4)->orderNumber, 4);
}

TEST_F(AccountDb, WriteTransactionHoldsTheLockFromItsStart) {
  ExchangeDb::Create(PathOf("x.db"));
  auto a = ExchangeDb::Open(PathOf("x.db"));
  auto b = ExchangeDb::Open(PathOf("x.db"));
  sqlite3_busy_timeout(b.Db().Handle(), 0);
  Transaction t(a.Db());
  EXPECT_TRUE(a.Db().InTransaction());
  // Another connection cannot start writing while this one holds the transaction.
  EXPECT_THROW(b.Db().Exec("BEGIN IMMEDIATE"), DbError);
  t.Commit();
  EXPECT_FALSE(a.Db().InTransaction());
  b.Db().Exec("BEGIN IMMEDIATE; COMMIT");
}

TEST_F(AccountDb, MissingTableIsADamagedDatabase) {
  {
    auto db = ExchangeDb::Create(PathOf("x.db"));
    db.Db().Exec("DROP TABLE account_moves; DROP TABLE prices");
  }
  try {
    ExchangeDb::Open(PathOf("x.db"));
    FAIL() << "opened";
  } catch (const DbError& e) {
    EXPECT_EQ(std::string(e.what()),
              PathOf("x.db") + ": damaged exchange database: no table account_moves, prices");
  }
}

}  // namespace
}  // namespace pt::host
