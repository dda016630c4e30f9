// The exchange database: the orders with their saved state and queue, the directory
// (settlements, subscribers, number-translation rules) and the tariff subsystem's data (prices,
// services and notes, calling-point accounts, tariff services, error texts), in an SQLite file or
// on a PostgreSQL server alike. Texts are UTF-8; money is an integer in 1/10000 of the unit;
// times are days since 30 December 1899.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exchange/sql_db.h"
#include "exchange/sqlite_db.h"

namespace pt::host {

enum class Queue { kOpen, kPostponed, kArchived, kAnnulled };
std::string_view QueueName(Queue queue);
std::optional<Queue> QueueByName(std::string_view name);

struct OrderRow {
  int64_t id = 0;  // the record number of the order's database key
  uint32_t hostHandle = 0;
  int32_t orderNumber = -1;
  double orderTime = 0;
  int32_t dbIndex = 0;
  uint32_t session = 0;
  std::string state;  // the module's saved state, UTF-8
  int32_t status = -1;
  Queue queue = Queue::kOpen;
  int32_t callingPoint = -1;  // -1: not known yet
  int32_t tariffMode = -1;    // -1 closed, 1 queries, 0 charging
  int32_t tariffError = 0;
  std::string printed;
  int64_t duplicateOf = 0;
};

struct Settlement {
  int64_t id = 0;
  std::string code;  // with the access prefix
  std::vector<std::string> names;
  std::array<std::string, 4> texts;
  int32_t furtherValue = 0;
  int32_t dirValue = 0;
};

struct Subscriber {
  int64_t id = 0;
  std::string name, phone, street, house, flat, note;
};

struct TranslationRule {
  int32_t callingPoint = -1;  // -1: every calling point
  std::string prefix, third, tariff, second;
};

struct CallingPoint {
  int32_t id = 0;    // the tariff parameter
  std::string code;  // the settlement code without the access prefix
  std::string name;
  std::string aniPrefix;  // calling numbers that begin with it come from this point
  int64_t balance = 0;    // money on the point's account
};

struct Price {
  int32_t callingPoint = -1;  // -1: every calling point
  std::string prefix;         // tariff numbers that begin with it
  std::string destination;
  int64_t dayPerMinute = 0;
  int64_t nightPerMinute = 0;  // 22:00 to 7:00
};

struct TariffItem {
  int32_t number = 0;  // 16..999 a service, 1000..1999 a service note
  std::string code;
  std::string name;  // with its markers ("!12…", "@", "^", "~")
  int64_t price = 0;
};

struct TariffServiceRow {
  int64_t id = 0;
  int64_t orderId = 0;
  int32_t callingPoint = -1;
  std::string tariffNumber, calledNumber, services;
  int32_t channel = -1;
  int32_t state = 1;  // 1 opened, 2 started, 3 services fixed, 4 closed
  double openedAt = 0, startedAt = 0, lastTime = 0, closedAt = 0;
  int32_t duration = 0;
  int64_t cost = 0;
  int32_t closeCode = 0;
};

class ExchangeDb {
 public:
  static constexpr int kSchemaVersion = 1;
  static constexpr int32_t kNoKey = -1;

  // `location` is a file's path or a server's URI (postgresql://user@host:port/dbname).
  // Opens an existing exchange database. Throws DbError naming the database when it is missing,
  // not a database, or not an exchange database of this schema version.
  static ExchangeDb Open(const std::string& location);
  // Opens an existing exchange database to read only: nothing is written to it.
  static ExchangeDb OpenReadOnly(const std::string& location);
  // Creates a new, empty exchange database: the file must not exist; a server's database must
  // not hold an exchange already.
  static ExchangeDb Create(const std::string& location);
  // Fills an empty database with a small realistic exchange (see sample_exchange.cpp).
  void CreateSample();

  SqlDb& Db() { return *db_; }
  // The file, or the server's address without its password.
  const std::string& Path() const { return db_->Name(); }

  // Orders.
  // Adds the order with the next order number, taken in the same statement (SQLite) or from a
  // sequence (a server) so that workstations on one database never share a number; sets the
  // row's id and order number. A host handle of 0 is stored as none.
  void AddNumberedOrder(OrderRow& order);
  void SetOrderHostHandle(int64_t id, uint32_t hostHandle);
  void DeleteOrder(int64_t id);
  std::optional<OrderRow> OrderById(int64_t id);
  std::optional<OrderRow> OrderByHostHandle(uint32_t hostHandle);
  std::vector<OrderRow> OrdersInQueue(Queue queue);
  void SetOrderQueue(int64_t id, Queue queue, int32_t status);
  void SetOrderState(int64_t id, std::string_view stateUtf8);
  void SetOrderStatus(int64_t id, int32_t status);
  void SetOrderCallingPoint(int64_t id, int32_t callingPoint);
  void SetOrderTariffMode(int64_t id, int32_t mode);
  void SetOrderTariffError(int64_t id, int32_t code);
  void SetOrderPrinted(int64_t id, std::string_view printedUtf8);
  void SetOrderSession(int64_t id, uint32_t session);

  // Directory.
  int64_t AddSettlement(const Settlement& s);
  std::optional<Settlement> SettlementByCode(std::string_view code);
  // Settlements with a name that begins with `text` (letter case ignored; "%" inside the text
  // matches any run of characters), in code order, at most `limit`.
  std::vector<Settlement> SettlementsByName(std::string_view text, size_t limit);
  int64_t AddSubscriber(const Subscriber& s);
  std::vector<Subscriber> SubscribersByName(std::string_view text, size_t limit);
  void AddTranslationRule(const TranslationRule& rule);
  // The rule with the longest prefix the number begins with; one of the calling point's own
  // rules wins over a rule for every point with the same prefix.
  std::optional<TranslationRule> TranslationFor(int32_t callingPoint, std::string_view number);

  // Tariff data.
  void AddCallingPoint(const CallingPoint& point);
  std::optional<CallingPoint> CallingPointById(int32_t id);
  std::optional<CallingPoint> CallingPointByCode(std::string_view code);
  // The point whose ANI prefix is the longest beginning of the calling number.
  std::optional<CallingPoint> CallingPointByAni(std::string_view callingNumber);
  void AddToBalance(int32_t callingPoint, int64_t delta, int64_t orderId, std::string_view what);
  // Takes `amount` (0 or more) from the account in one transaction: never more than the balance
  // holds, so that no account goes below zero. Answers what was taken.
  int64_t Charge(int32_t callingPoint, int64_t amount, int64_t orderId, std::string_view what);
  // The money the open tariff services of the account other than `serviceId` have run up.
  int64_t HeldByOtherServices(int32_t callingPoint, int64_t serviceId);
  // The last account movement's number (0 for none), and the money taken from each account by
  // the movements after `afterMove` of the given orders.
  int64_t LastAccountMove();
  std::vector<std::pair<int32_t, int64_t>> ChargedSince(int64_t afterMove,
                                                        const std::vector<int64_t>& orderIds);
  void AddPrice(const Price& price);
  std::optional<Price> PriceFor(int32_t callingPoint, std::string_view tariffNumber);
  void AddTariffItem(const TariffItem& item);
  std::vector<TariffItem> TariffItems();
  std::optional<TariffItem> TariffItemByCode(std::string_view code);
  int64_t AddTariffService(const TariffServiceRow& row);
  std::optional<TariffServiceRow> TariffService(int64_t id);
  // The closed (state 4) or the still open tariff services of an order, oldest first.
  std::vector<TariffServiceRow> TariffServicesOfOrder(int64_t orderId, bool closed);
  void UpdateTariffService(const TariffServiceRow& row);
  void SetTariffErrorText(int32_t dbIndex, int32_t code, std::string_view text);
  std::optional<std::string> TariffErrorText(int32_t dbIndex, int32_t code);

 private:
  explicit ExchangeDb(std::unique_ptr<SqlDb> db) : db_(std::move(db)) {}
  // Opens the file or connects to the server for Open, OpenReadOnly or Create (the mode's names
  // are the file's; a server's database is opened read-only or created in the same ways).
  static ExchangeDb Connect(const std::string& location, SqliteDb::Mode mode);
  void CreateSchema();
  void CheckSchema();
  void CheckTables();
  void UseOpenServicesIndex();
  std::unique_ptr<SqlDb> db_;
};

// Letter case of directory names, through Windows-1251 (Cyrillic included): the key names are
// compared by.
std::string NameKey(std::string_view utf8);

}  // namespace pt::host
