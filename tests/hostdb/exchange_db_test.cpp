// The exchange database file: files that are not exchange databases are refused by name (what
// both engines store is in storage_test.cpp).
#include "exchange/exchange_db.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db_fixture.h"
#include "exchange/sqlite_db.h"

namespace pt::host {
namespace {

using ExchangeDbTest = DbTest;

// Runs `open` and answers the message of the DbError it throws ("" when none).
template <typename F>
std::string ErrorOf(F open) {
  try {
    open();
  } catch (const DbError& e) {
    return e.what();
  }
  return "";
}

TEST_F(ExchangeDbTest, RefusesFilesThatAreNotExchangeDatabases) {
  const std::string missing = PathOf("missing.db");
  const std::string garbage = PathOf("garbage.db");
  std::ofstream(garbage) << "this is not a database, just some text that is long enough\n";
  const std::string other = PathOf("other.db");
  {
    SqliteDb db(other, SqliteDb::Mode::kCreateNew);
    db.Exec("CREATE TABLE t(x)");
  }
  const std::string newer = PathOf("newer.db");
  {
    auto db = ExchangeDb::Create(newer);
    db.Db().Exec("UPDATE meta SET value = '99' WHERE key = 'version'");
  }
  struct Case {
    std::string path;
    std::string expected;
  };
  const Case cases[] = {
      {missing, missing + ": no such database file"},
      {garbage, garbage + ": not an exchange database"},
      {other, other + ": not an exchange database"},
      {newer, newer + ": exchange database of schema version 99, expected " +
                  std::to_string(ExchangeDb::kSchemaVersion)},
  };
  for (const Case& c : cases) {
    const std::string error = ErrorOf([&] { ExchangeDb::Open(c.path); });
    EXPECT_EQ(error.substr(0, c.expected.size()), c.expected) << c.path;
  }
}

}  // namespace
}  // namespace pt::host
