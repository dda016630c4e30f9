// A file several workstations share: write transactions wait their turn, and a file with a
// table missing is called damaged.
#include "db_fixture.h"
#include "exchange/sqlite_db.h"

#include <sqlite3.h>

namespace pt::host {
namespace {

using AccountDb = DbTest;

TEST_F(AccountDb, WriteTransactionHoldsTheLockFromItsStart) {
  ExchangeDb::Create(PathOf("x.db"));
  auto a = ExchangeDb::Open(PathOf("x.db"));
  auto b = ExchangeDb::Open(PathOf("x.db"));
  sqlite3_busy_timeout(static_cast<SqliteDb&>(b.Db()).Handle(), 0);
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
