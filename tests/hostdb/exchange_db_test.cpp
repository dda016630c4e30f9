// The exchange database file: opening and refusing files, orders and queues, directory searches
// and the longest-prefix rules of translations and prices.
#include "exchange/exchange_db.h"

#include <gtest/gtest.h>

#include <fstream>

#include "db_fixture.h"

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

TEST_F(ExchangeDbTest, CreateRefusesAnExistingFileAndOpenFindsWhatWasWritten) {
  const std::string path = PathOf("x.db");
  {
    auto db = ExchangeDb::Create(path);
    db.AddCallingPoint({7, "495", "МОСКВА", "495", 123456});
  }
  EXPECT_EQ(ErrorOf([&] { ExchangeDb::Create(path); }), path + ": the file already exists");
  auto db = ExchangeDb::Open(path);
  auto point = db.CallingPointById(7);
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(point->name, "МОСКВА");
  EXPECT_EQ(point->balance, 123456);
}

TEST_F(ExchangeDbTest, OrdersMoveBetweenQueues) {
  auto db = ExchangeDb::Create(PathOf("o.db"));
  OrderRow order;
  order.hostHandle = 1001;
  order.orderNumber = db.NextOrderNumber();
  order.orderTime = 45000.5;
  const int64_t id = db.AddOrder(order);
  EXPECT_EQ(db.NextOrderNumber(), order.orderNumber + 1);
  const Queue moves[] = {Queue::kPostponed, Queue::kOpen, Queue::kArchived, Queue::kAnnulled};
  for (Queue q : moves) {
    db.SetOrderQueue(id, q, static_cast<int32_t>(q) + 10);
    auto row = db.OrderByHostHandle(1001);
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->queue, q);
    EXPECT_EQ(row->status, static_cast<int32_t>(q) + 10);
    auto inQueue = db.OrdersInQueue(q);
    ASSERT_EQ(inQueue.size(), 1u);
    EXPECT_EQ(inQueue[0].id, id);
  }
  db.SetOrderState(id, "1=5\r\n");
  EXPECT_EQ(db.OrderById(id)->state, "1=5\r\n");
  EXPECT_FALSE(db.OrderByHostHandle(1002).has_value());
}

TEST_F(ExchangeDbTest, SettlementNamesMatchTheirBeginningInAnyLetterCase) {
  auto db = ExchangeDb::Create(PathOf("s.db"));
  db.AddSettlement({0, "8495", {"МОСКВА", "МОСКВА-ЦЕНТР"}, {}, 0, 77});
  db.AddSettlement({0, "84822", {"ТВЕРЬ"}, {}, 0, 69});
  db.AddSettlement({0, "84852", {"ЁЛКИНО"}, {}, 0, 1});
  db.AddSettlement({0, "81111", {"A_B"}, {}, 0, 2});
  struct Case {
    std::string text;
    std::vector<std::string> codes;
  };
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
      {"Т", {"84822"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> codes;
    for (const auto& s : db.SettlementsByName(c.text, 100)) codes.push_back(s.code);
    EXPECT_EQ(codes, c.codes) << c.text;
  }
  auto moscow = db.SettlementByCode("8495");
  ASSERT_TRUE(moscow.has_value());
  EXPECT_EQ(moscow->names, (std::vector<std::string>{"МОСКВА", "МОСКВА-ЦЕНТР"}));
  EXPECT_EQ(moscow->dirValue, 77);
}

TEST_F(ExchangeDbTest, LongestPrefixWinsAndAPointsOwnRuleBeatsTheGeneralOne) {
  auto db = ExchangeDb::Create(PathOf("r.db"));
  db.AddTranslationRule({-1, "3", "3", "78123", "3"});
  db.AddTranslationRule({-1, "31", "31", "781231", "31"});
  db.AddTranslationRule({4, "3", "3", "POINT4", "3"});
  db.AddPrice({-1, "7812", "ANY", 200000, 120000});
  db.AddPrice({2, "7812", "TWO", 120000, 75000});
  db.AddPrice({-1, "78123", "LONGER", 1, 1});
  struct Case {
    int32_t point;
    std::string number;
    std::string tariff;  // empty: no rule
  };
  const Case rules[] = {
      {0, "3123456", "781231"}, {0, "3923456", "78123"}, {4, "3923456", "POINT4"},
      {4, "3123456", "781231"}, {0, "9123456", ""},
  };
  for (const Case& c : rules) {
    auto rule = db.TranslationFor(c.point, c.number);
    EXPECT_EQ(rule ? rule->tariff : "", c.tariff) << c.point << " " << c.number;
  }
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

TEST_F(ExchangeDbTest, BalanceMovesAreKeptWithTheOrder) {
  auto db = ExchangeDb::Create(PathOf("b.db"));
  db.AddCallingPoint({1, "495", "МОСКВА", "495", 5000000});
  db.AddToBalance(1, -150000, 42, "tariff service 1");
  db.AddToBalance(1, -25000, 42, "tariff service 2");
  EXPECT_EQ(db.CallingPointById(1)->balance, 5000000 - 150000 - 25000);
  auto s = db.Db().Prepare("SELECT SUM(amount) FROM account_moves WHERE order_id = ?1");
  s.Bind(1, int64_t{42});
  ASSERT_TRUE(s.Step());
  EXPECT_EQ(s.Int(0), -175000);
}

TEST_F(ExchangeDbTest, SampleHasTheDirectoryAndTariffsOfTheExchange) {
  auto db = ExchangeDb::Create(PathOf("sample.db"));
  db.CreateSample();
  auto moscow = db.SettlementByCode("8495");
  ASSERT_TRUE(moscow.has_value());
  EXPECT_EQ(moscow->names.front(), "МОСКВА");
  EXPECT_FALSE(db.SubscribersByName("ИВАНОВ", 100).empty());
  auto point = db.CallingPointByAni("4951234567");
  ASSERT_TRUE(point.has_value());
  EXPECT_EQ(point->code, "495");
  auto rule = db.TranslationFor(point->id, "3123456");
  ASSERT_TRUE(rule.has_value());
  EXPECT_TRUE(db.PriceFor(point->id, rule->tariff + "123456").has_value());
  bool service = false, note = false;
  for (const auto& item : db.TariffItems()) {
    service |= item.number >= 16 && item.number <= 999;
    note |= item.number >= 1000 && item.number <= 1999;
  }
  EXPECT_TRUE(service && note);
}

}  // namespace
}  // namespace pt::host
