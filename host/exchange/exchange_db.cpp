/*
 * Stores an exchange's orders, directories, accounts, prices and tariff services in SQL, over a
 * SQLite file or a PostgreSQL server. Opening and creating both go through Connect, which picks
 * the engine and checks or builds the schema before it hands the object out. From then on the
 * methods prepare a statement, bind numbered parameters and turn rows into structs, where the
 * column order of the SELECT must match the positions read. AddToBalance and Charge change a
 * balance together with its entry in account_moves, and ChargedSince later reads that log back.
 */
#include "exchange/exchange_db.h"

#include <algorithm>

#include "exchange/pg_db.h"
#include "exchange/sqlite_db.h"
#include "link/code_page.h"
#include "link/cp1251_text.h"

namespace pt::host {
namespace {

// The code leans on these constraints: the uniqueness of settlement codes, the fixed queue names,
// and the growing ids of account_moves that ChargedSince uses as a time line. A new table also
// belongs in the list of CheckTables. The plain CREATE statements fail on a database that already
// has these tables, so the text runs only once, from CreateSchema.
constexpr std::string_view kSchema = R"sql(
CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE calling_points(
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  ani_prefix TEXT NOT NULL DEFAULT '',
  balance INTEGER NOT NULL DEFAULT 0);
CREATE TABLE account_moves(
  id INTEGER PRIMARY KEY,
  calling_point INTEGER NOT NULL REFERENCES calling_points(id),
  order_id INTEGER,
  amount INTEGER NOT NULL,
  what TEXT NOT NULL);
CREATE TABLE orders(
  id INTEGER PRIMARY KEY,
  host_handle INTEGER UNIQUE CHECK (host_handle IS NULL OR host_handle BETWEEN 1 AND 2147483647),
  order_number INTEGER NOT NULL,
  order_time REAL NOT NULL,
  db_index INTEGER NOT NULL DEFAULT 0 CHECK (db_index BETWEEN 0 AND 14),
  session INTEGER NOT NULL DEFAULT 0,
  state TEXT NOT NULL DEFAULT '',
  status INTEGER NOT NULL DEFAULT -1,
  queue TEXT NOT NULL DEFAULT 'open'
    CHECK (queue IN ('open', 'postponed', 'archived', 'annulled')),
  calling_point INTEGER NOT NULL DEFAULT -1,
  tariff_mode INTEGER NOT NULL DEFAULT -1,
  tariff_error INTEGER NOT NULL DEFAULT 0,
  printed TEXT NOT NULL DEFAULT '',
  duplicate_of INTEGER NOT NULL DEFAULT 0);
CREATE INDEX orders_queue ON orders(queue);
CREATE INDEX orders_number ON orders(order_number);
CREATE TABLE settlements(
  id INTEGER PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  names TEXT NOT NULL,
  text1 TEXT NOT NULL DEFAULT '', text2 TEXT NOT NULL DEFAULT '',
  text3 TEXT NOT NULL DEFAULT '', text4 TEXT NOT NULL DEFAULT '',
  further_value INTEGER NOT NULL DEFAULT 0,
  dir_value INTEGER NOT NULL DEFAULT 0);
CREATE TABLE settlement_names(
  settlement_id INTEGER NOT NULL REFERENCES settlements(id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  PRIMARY KEY (settlement_id, position));
CREATE INDEX settlement_names_key ON settlement_names(name_key);
CREATE TABLE subscribers(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  name_key TEXT NOT NULL,
  phone TEXT NOT NULL DEFAULT '',
  street TEXT NOT NULL DEFAULT '',
  house TEXT NOT NULL DEFAULT '',
  flat TEXT NOT NULL DEFAULT '',
  note TEXT NOT NULL DEFAULT '');
CREATE INDEX subscribers_key ON subscribers(name_key);
CREATE TABLE translation_rules(
  id INTEGER PRIMARY KEY,
  calling_point INTEGER NOT NULL DEFAULT -1,
  prefix TEXT NOT NULL CHECK (prefix <> ''),
  third TEXT NOT NULL DEFAULT '',
  tariff TEXT NOT NULL DEFAULT '',
  second TEXT NOT NULL DEFAULT '');
CREATE TABLE prices(
  id INTEGER PRIMARY KEY,
  calling_point INTEGER NOT NULL DEFAULT -1,
  prefix TEXT NOT NULL,
  destination TEXT NOT NULL DEFAULT '',
  day_price INTEGER NOT NULL CHECK (day_price >= 0),
  night_price INTEGER NOT NULL CHECK (night_price >= 0));
CREATE TABLE tariff_items(
  number INTEGER PRIMARY KEY CHECK (number BETWEEN 1 AND 65535),
  code TEXT NOT NULL UNIQUE COLLATE NOCASE,
  name TEXT NOT NULL,
  price INTEGER NOT NULL DEFAULT 0 CHECK (price >= 0));
CREATE TABLE tariff_services(
  id INTEGER PRIMARY KEY,
  order_id INTEGER NOT NULL,
  calling_point INTEGER NOT NULL,
  tariff_number TEXT NOT NULL,
  called_number TEXT NOT NULL,
  services TEXT NOT NULL,
  channel INTEGER NOT NULL,
  state INTEGER NOT NULL,
  opened_at REAL NOT NULL, started_at REAL NOT NULL, last_time REAL NOT NULL,
  closed_at REAL NOT NULL,
  duration INTEGER NOT NULL,
  cost INTEGER NOT NULL,
  close_code INTEGER NOT NULL);
CREATE TABLE tariff_errors(
  db_index INTEGER NOT NULL,
  code INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY (db_index, code));
)sql";

// ReadOrder reads these by position, 0 to 13, so a column added in the middle shifts those after
// it.
constexpr std::string_view kOrderColumns =
    "id, host_handle, order_number, order_time, db_index, session, state, status, queue, "
    "calling_point, tariff_mode, tariff_error, printed, duplicate_of";

// The handle and the session are unsigned in memory but pass through 64-bit integers, so a session
// of 4294967295 is stored as a positive number and comes back unchanged. A queue name that is not
// known is read as the open queue.
OrderRow ReadOrder(const Statement& s) {
  OrderRow o;
  o.id = s.Int(0);
  o.hostHandle = static_cast<uint32_t>(s.Int(1));
  o.orderNumber = static_cast<int32_t>(s.Int(2));
  o.orderTime = s.Real(3);
  o.dbIndex = static_cast<int32_t>(s.Int(4));
  o.session = static_cast<uint32_t>(s.Int(5));
  o.state = s.Text(6);
  o.status = static_cast<int32_t>(s.Int(7));
  o.queue = QueueByName(s.Text(8)).value_or(Queue::kOpen);
  o.callingPoint = static_cast<int32_t>(s.Int(9));
  o.tariffMode = static_cast<int32_t>(s.Int(10));
  o.tariffError = static_cast<int32_t>(s.Int(11));
  o.printed = s.Text(12);
  o.duplicateOf = s.Int(13);
  return o;
}

// A LIKE pattern that finds texts beginning with `text`: "%" stays a wildcard, "_" and the
// escape character are taken literally.
std::string BeginsWithPattern(std::string_view text) {
  // For example "A_1" becomes "A\_1%", and an empty text becomes "%", which finds everything. The
  // query has to name the backslash in its ESCAPE clause for this to work.
  std::string pattern;
  for (char c : text) {
    if (c == '_' || c == '\\') pattern.push_back('\\');
    pattern.push_back(c);
  }
  pattern.push_back('%');
  return pattern;
}

// Empty parts are kept: "a,,b" gives three names with an empty one in the middle, and an empty
// text gives one empty name.
std::vector<std::string> SplitNames(std::string_view names) {
  std::vector<std::string> out;
  size_t start = 0;
  // The test is <= so that a trailing comma still yields its last empty part: for "a," the second
  // round starts at 2, which equals the size. After the last part `start` is the size plus one,
  // which ends the loop.
  while (start <= names.size()) {
    size_t comma = names.find(',', start);
    if (comma == std::string_view::npos) comma = names.size();
    out.emplace_back(names.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

// The reverse of SplitNames as long as no name contains a comma; such a name would come back as
// two.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out.push_back(',');
    out += names[i];
  }
  return out;
}

// The names come from the joined column of the settlement's own row. The table settlement_names
// serves only the search.
Settlement ReadSettlement(const Statement& s) {
  Settlement r;
  r.id = s.Int(0);
  r.code = s.Text(1);
  r.names = SplitNames(s.Text(2));
  // The four texts take columns 3 to 6, which is why the next value is read from 7.
  for (int i = 0; i < 4; ++i) r.texts[i] = s.Text(3 + i);
  r.furtherValue = static_cast<int32_t>(s.Int(7));
  r.dirValue = static_cast<int32_t>(s.Int(8));
  return r;
}

// The columns carry the alias `s`, so each query that uses this list has to name the table
// `settlements s`.
constexpr std::string_view kSettlementColumns =
    "s.id, s.code, s.names, s.text1, s.text2, s.text3, s.text4, s.further_value, s.dir_value";

// The values are given by position and must follow the order of the fields in CallingPoint.
CallingPoint ReadCallingPoint(const Statement& s) {
  return CallingPoint{static_cast<int32_t>(s.Int(0)), s.Text(1), s.Text(2), s.Text(3), s.Int(4)};
}

// The positions 0 to 14 are those of kSelectServices further down. The ids and the cost stay 64
// bits wide, while the other integers are narrowed to 32.
TariffServiceRow ReadService(const Statement& s) {
  TariffServiceRow r;
  r.id = s.Int(0);
  r.orderId = s.Int(1);
  r.callingPoint = static_cast<int32_t>(s.Int(2));
  r.tariffNumber = s.Text(3);
  r.calledNumber = s.Text(4);
  r.services = s.Text(5);
  r.channel = static_cast<int32_t>(s.Int(6));
  r.state = static_cast<int32_t>(s.Int(7));
  r.openedAt = s.Real(8);
  r.startedAt = s.Real(9);
  r.lastTime = s.Real(10);
  r.closedAt = s.Real(11);
  r.duration = static_cast<int32_t>(s.Int(12));
  r.cost = s.Int(13);
  r.closeCode = static_cast<int32_t>(s.Int(14));
  return r;
}

}  // namespace

// These words are stored in the orders table and repeated in its CHECK constraint, so changing one
// means changing the schema and the existing rows as well.
std::string_view QueueName(Queue queue) {
  switch (queue) {
    case Queue::kOpen:
      return "open";
    case Queue::kPostponed:
      return "postponed";
    case Queue::kArchived:
      return "archived";
    case Queue::kAnnulled:
      return "annulled";
  }
  // Reached only by a value outside the enumeration, for instance one made by a cast.
  return "open";
}

// Searches by way of QueueName, so the spelling is kept in one place. The match is exact, and a
// new queue has to be added to this list or its rows will be read as open.
std::optional<Queue> QueueByName(std::string_view name) {
  for (Queue q : {Queue::kOpen, Queue::kPostponed, Queue::kArchived, Queue::kAnnulled}) {
    if (QueueName(q) == name) return q;
  }
  return std::nullopt;
}

// Builds the key that name searches compare. SQLite's LIKE ignores case only for ASCII letters, so
// Cyrillic names need upper-case keys of their own. The upper-casing works on code page 1251,
// hence the way there and back. Stored keys and search texts must both come from here; after a
// change to this function the stored keys would have to be rebuilt.
std::string NameKey(std::string_view utf8) {
  return Cp1251ToUtf8(UpperCase(Utf8ToCp1251(utf8)));
}

// The open tariff services of an account, summed for every permitted duration, and the services
// of an order, read at every close: indexes of their own, made by any workstation that opens the
// database (older files lack them).
constexpr std::string_view kOpenServicesIndex =
    "CREATE INDEX IF NOT EXISTS tariff_services_open ON tariff_services(calling_point) "
    "WHERE state IN (2, 3);"
    "CREATE INDEX IF NOT EXISTS tariff_services_order ON tariff_services(order_id)";

namespace {

// A file's connection set up for several workstations: readers do not wait for the writer.
constexpr std::string_view kFilePragmas =
    "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;";

// The order numbers on a server: a sequence, since a read of the largest number and the insert
// after it could give two workstations one number.
constexpr std::string_view kServerOrderNumbers = "CREATE SEQUENCE order_numbers";

}  // namespace

// Needs the right to write even if the caller only reads, because Connect creates missing indexes
// for this mode.
ExchangeDb ExchangeDb::Open(const std::string& location) {
  return Connect(location, SqliteDb::Mode::kOpenExisting);
}

// Creates no indexes, so an older file that lacks them is read as it is.
ExchangeDb ExchangeDb::OpenReadOnly(const std::string& location) {
  return Connect(location, SqliteDb::Mode::kReadOnly);
}

ExchangeDb ExchangeDb::Create(const std::string& location) {
  return Connect(location, SqliteDb::Mode::kCreateNew);
}

ExchangeDb ExchangeDb::Connect(const std::string& location, SqliteDb::Mode mode) {
  const bool server = IsServerAddress(location);
  const bool readOnly = mode == SqliteDb::Mode::kReadOnly;
  std::unique_ptr<SqlDb> connection;
  // The form of the location alone chooses the engine; callers use the same three functions for
  // both.
  if (server) {
    connection = std::make_unique<PgDb>(location, readOnly);
  } else {
    connection = std::make_unique<SqliteDb>(location, mode);
  }
  ExchangeDb db(std::move(connection));
  if (mode == SqliteDb::Mode::kCreateNew) {
    // A new file is empty; a server's database must be.
    if (server && db.db_->HasTable("meta")) {
      // The meta table stands for the whole schema here. The test gives a clear message where the
      // first CREATE TABLE would fail with one from the server.
      throw DbError(db.Path() + ": the database already holds an exchange");
    }
    db.CreateSchema();
  } else {
    db.CheckSchema();
  }
  if (readOnly) {
    if (!server) db.db_->Exec("PRAGMA query_only=ON;");
    return db;
  }
  // SQLite keeps foreign_keys per connection and ignores a change to it inside a transaction, so
  // it is set at each writable opening and after CreateSchema has committed.
  if (!server) db.db_->Exec(kFilePragmas);
  db.UseOpenServicesIndex();
  return db;
}

// Runs at each writable opening, which IF NOT EXISTS makes harmless to repeat. The first index
// holds only rows in state 2 or 3, the same condition as in HeldByOtherServices; if the two drift
// apart, the query can no longer use it.
void ExchangeDb::UseOpenServicesIndex() {
  db_->Exec(kOpenServicesIndex);
}

// Tables, sequence and version rows are committed together, so other connections do not see a
// half-built exchange.
void ExchangeDb::CreateSchema() {
  Transaction t(*db_);
  // The collation has to exist before the tables, since the code column of tariff_items names it.
  if (db_->Kind() == SqlDb::Engine::kPostgres) db_->Exec(kNoCaseCollation);
  db_->Exec(db_->Ddl(kSchema));
  // A new sequence starts at 1, the same first number that an empty file gives.
  if (db_->Kind() == SqlDb::Engine::kPostgres) db_->Exec(kServerOrderNumbers);
  // CheckSchema looks for exactly these two rows at every later opening.
  db_->Prepare("INSERT INTO meta(key, value) VALUES ('schema', 'pt-exchange'), ('version', ?1)")
      .Bind(1, std::to_string(kSchemaVersion))
      .Run();
  t.Commit();
}

// Refuses a database that this code cannot work with. The tables come first, so a missing one is
// reported by name and not as a failed query on meta.
void ExchangeDb::CheckSchema() {
  std::string kind, version;
  CheckTables();
  try {
    auto s = db_->Prepare("SELECT key, value FROM meta WHERE key IN ('schema', 'version')");
    // The query returns only the two keys, so a row that is not "schema" must be the version. A
    // missing row leaves its string empty, and the tests below then refuse the database.
    while (s.Step()) {
      (s.Text(0) == "schema" ? kind : version) = s.Text(1);
    }
  } catch (const DbError& e) {
    throw DbError(Path() + ": not an exchange database (" + e.what() + ")");
  }
  if (kind != "pt-exchange") throw DbError(Path() + ": not an exchange database");
  // The version must be equal: an older schema is refused just like a newer one, and nothing is
  // converted here.
  if (version != std::to_string(kSchemaVersion)) {
    throw DbError(Path() + ": exchange database of schema version " + version + ", expected " +
                  std::to_string(kSchemaVersion));
  }
}

// Tells two cases apart: with none of the twelve tables it is some other database, with a part of
// them it is a damaged exchange. If orders and prices are gone, the message ends in "no table
// orders, prices". The optional account_details is left out on purpose of the check: its absence
// must not stop an opening.
void ExchangeDb::CheckTables() {
  static const char* const kTables[] = {"meta",         "calling_points",    "account_moves",
                                        "orders",       "settlements",       "settlement_names",
                                        "subscribers",  "translation_rules", "prices",
                                        "tariff_items", "tariff_services",   "tariff_errors"};
  std::vector<std::string> missing;
  try {
    for (const char* table : kTables) {
      if (!db_->HasTable(table)) missing.push_back(table);
    }
  } catch (const DbError& e) {
    // An error while looking for tables, such as from a file that is not a database, is reported
    // as the wrong kind of file, with the path in front.
    throw DbError(Path() + ": not an exchange database (" + e.what() + ")");
  }
  if (missing.size() == std::size(kTables)) throw DbError(Path() + ": not an exchange database");
  if (!missing.empty()) {
    std::string names;
    for (const std::string& t : missing) names += (names.empty() ? "" : ", ") + t;
    throw DbError(Path() + ": damaged exchange database: no table " + names);
  }
}

// Adds the order and writes the new id and number back into `o`; a number already set there is
// ignored. In a file with numbers up to 41 the next is 42, and an empty table gives 1. A server's
// sequence does not take back a number after a rollback, so gaps can occur there.
void ExchangeDb::AddNumberedOrder(OrderRow& o) {
  // In a file the statement holds the write lock from the read of the largest number to the
  // insert; a server takes the number from its sequence.
  static constexpr std::string_view kInsert[] = {
      "INSERT INTO orders(host_handle, order_number, order_time, db_index, session, state, "
      "status, queue, calling_point, tariff_mode, tariff_error, printed, duplicate_of) "
      "VALUES (?1, (SELECT COALESCE(MAX(order_number), 0) + 1 FROM orders), ?3, ?4, ?5, ?6, ?7, "
      "?8, ?9, ?10, ?11, ?12, ?13) RETURNING id, order_number",
      "INSERT INTO orders(host_handle, order_number, order_time, db_index, session, state, "
      "status, queue, calling_point, tariff_mode, tariff_error, printed, duplicate_of) "
      "VALUES (?1, nextval('order_numbers'), ?3, ?4, ?5, ?6, ?7, "
      "?8, ?9, ?10, ?11, ?12, ?13) RETURNING id, order_number"};
  // Both statements leave out ?2, the place of the order number, which they work out themselves.
  // The other parameters have the same numbers in both, so one set of binds serves either engine.
  auto s = db_->Prepare(kInsert[db_->Kind() == SqlDb::Engine::kPostgres ? 1 : 0]);
  // Zero means that the order has no handle. It is stored as NULL, because the CHECK refuses 0 and
  // a UNIQUE column accepts many NULLs but only one of each value.
  if (o.hostHandle == 0) {
    s.BindNull(1);
  } else {
    s.Bind(1, static_cast<int64_t>(o.hostHandle));
  }
  s.Bind(3, o.orderTime);
  s.Bind(4, o.dbIndex).Bind(5, static_cast<int64_t>(o.session)).Bind(6, o.state);
  s.Bind(7, o.status).Bind(8, QueueName(o.queue)).Bind(9, o.callingPoint);
  s.Bind(10, o.tariffMode).Bind(11, o.tariffError).Bind(12, o.printed).Bind(13, o.duplicateOf);
  if (!s.Step()) throw DbError(Path() + ": the order was not added");
  // Both values come from the row of the RETURNING clause, so they are read before the statement
  // is run on.
  o.id = s.Int(0);
  o.orderNumber = static_cast<int32_t>(s.Int(1));
  s.Run();
}

std::optional<OrderRow> ExchangeDb::OrderById(int64_t id) {
  auto s = db_->Prepare("SELECT " + std::string(kOrderColumns) + " FROM orders WHERE id = ?1");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return ReadOrder(s);
}

// A handle of 0 finds nothing: orders without one hold NULL, which equals no value in SQL.
std::optional<OrderRow> ExchangeDb::OrderByHostHandle(uint32_t hostHandle) {
  auto s =
      db_->Prepare("SELECT " + std::string(kOrderColumns) + " FROM orders WHERE host_handle = ?1");
  s.Bind(1, static_cast<int64_t>(hostHandle));
  if (!s.Step()) return std::nullopt;
  return ReadOrder(s);
}

// The order by id keeps the list the same from one call to the next.
std::vector<OrderRow> ExchangeDb::OrdersInQueue(Queue queue) {
  auto s = db_->Prepare("SELECT " + std::string(kOrderColumns) +
                        " FROM orders WHERE queue = ?1 ORDER BY id");
  s.Bind(1, QueueName(queue));
  std::vector<OrderRow> out;
  while (s.Step()) out.push_back(ReadOrder(s));
  return out;
}

// Writes the handle as given. Zero breaks the CHECK and does not clear the column, and a handle
// that another order holds breaks the UNIQUE constraint.
void ExchangeDb::SetOrderHostHandle(int64_t id, uint32_t hostHandle) {
  db_->Prepare("UPDATE orders SET host_handle = ?2 WHERE id = ?1")
      .Bind(1, id)
      .Bind(2, static_cast<int64_t>(hostHandle))
      .Run();
}

// Removes only the order's row. Tariff services and account moves carry the order's id without a
// foreign key, so they neither prevent this nor disappear with it.
void ExchangeDb::DeleteOrder(int64_t id) {
  db_->Prepare("DELETE FROM orders WHERE id = ?1").Bind(1, id).Run();
}

// Queue and status change in one statement, so a reader never sees the new queue with the old
// status.
void ExchangeDb::SetOrderQueue(int64_t id, Queue queue, int32_t status) {
  db_->Run("UPDATE orders SET queue = ?2, status = ?3 WHERE id = ?1", id, QueueName(queue), status);
}

// The text is kept in UTF-8; code that passes it to the module converts it to code page 1251
// first, as TakeSnapshot does.
void ExchangeDb::SetOrderState(int64_t id, std::string_view stateUtf8) {
  db_->Prepare("UPDATE orders SET state = ?2 WHERE id = ?1").Bind(1, id).Bind(2, stateUtf8).Run();
}

void ExchangeDb::SetOrderStatus(int64_t id, int32_t status) {
  db_->Prepare("UPDATE orders SET status = ?2 WHERE id = ?1").Bind(1, id).Bind(2, status).Run();
}

void ExchangeDb::SetOrderCallingPoint(int64_t id, int32_t callingPoint) {
  db_->Prepare("UPDATE orders SET calling_point = ?2 WHERE id = ?1")
      .Bind(1, id)
      .Bind(2, callingPoint)
      .Run();
}

void ExchangeDb::SetOrderTariffMode(int64_t id, int32_t mode) {
  db_->Prepare("UPDATE orders SET tariff_mode = ?2 WHERE id = ?1").Bind(1, id).Bind(2, mode).Run();
}

void ExchangeDb::SetOrderTariffError(int64_t id, int32_t code) {
  db_->Prepare("UPDATE orders SET tariff_error = ?2 WHERE id = ?1").Bind(1, id).Bind(2, code).Run();
}

void ExchangeDb::SetOrderPrinted(int64_t id, std::string_view printedUtf8) {
  db_->Prepare("UPDATE orders SET printed = ?2 WHERE id = ?1")
      .Bind(1, id)
      .Bind(2, printedUtf8)
      .Run();
}

// Widened to 64 bits before binding, so that a session above 2147483647 does not turn negative.
void ExchangeDb::SetOrderSession(int64_t id, uint32_t session) {
  db_->Prepare("UPDATE orders SET session = ?2 WHERE id = ?1")
      .Bind(1, id)
      .Bind(2, static_cast<int64_t>(session))
      .Run();
}

// The names are stored twice: joined in the settlement's row for reading, and one per row with a
// search key for SettlementsByName. The transaction keeps the two in step, and code that changes
// names later has to update both.
int64_t ExchangeDb::AddSettlement(const Settlement& st) {
  Transaction t(*db_);
  auto s = db_->PrepareInsert(
      "INSERT INTO settlements(code, names, text1, text2, text3, text4, further_value, "
      "dir_value) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  s.Bind(1, st.code).Bind(2, JoinNames(st.names));
  // Fills parameters ?3 to ?6.
  for (int i = 0; i < 4; ++i) s.Bind(3 + i, st.texts[i]);
  s.Bind(7, st.furtherValue).Bind(8, st.dirValue);
  // InsertedId also carries out the insert, so there is no Run before it. The id is needed now
  // because the name rows refer to it.
  const int64_t id = db_->InsertedId(s);
  auto n = db_->Prepare(
      "INSERT INTO settlement_names(settlement_id, position, name, name_key) "
      "VALUES (?1, ?2, ?3, ?4)");
  // The position keeps the order of the names and is part of the primary key, so the same name may
  // stand twice in one settlement.
  for (size_t i = 0; i < st.names.size(); ++i) {
    n.BindAll(id, static_cast<int64_t>(i), st.names[i]);
    n.Bind(4, NameKey(st.names[i]));
    n.Run();
    // Makes the statement ready for the next name; all four parameters are bound afresh in each
    // round.
    n.Reset();
  }
  t.Commit();
  return id;
}

// The code is matched exactly, and its UNIQUE constraint means there is at most one row.
std::optional<Settlement> ExchangeDb::SettlementByCode(std::string_view code) {
  auto s = db_->Prepare("SELECT " + std::string(kSettlementColumns) +
                        " FROM settlements s WHERE s.code = ?1");
  s.Bind(1, code);
  if (!s.Step()) return std::nullopt;
  return ReadSettlement(s);
}

// The inner query collects ids, so a settlement with two matching names appears once and the limit
// counts settlements, not names. An empty text matches every name and gives the first `limit`
// settlements by code.
std::vector<Settlement> ExchangeDb::SettlementsByName(std::string_view text, size_t limit) {
  auto s = db_->Prepare("SELECT " + std::string(kSettlementColumns) +
                        " FROM settlements s WHERE s.id IN (SELECT settlement_id FROM "
                        "settlement_names WHERE name_key LIKE ?1 ESCAPE '\\') "
                        "ORDER BY s.code LIMIT ?2");
  s.Bind(1, BeginsWithPattern(NameKey(text))).Bind(2, static_cast<int64_t>(limit));
  std::vector<Settlement> out;
  while (s.Step()) out.push_back(ReadSettlement(s));
  return out;
}

// The key is made from the name here, so callers cannot store one that disagrees with it.
int64_t ExchangeDb::AddSubscriber(const Subscriber& r) {
  auto s = db_->PrepareInsert(
      "INSERT INTO subscribers(name, name_key, phone, street, house, flat, note) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  s.BindAll(r.name, NameKey(r.name), r.phone, r.street);
  s.Bind(5, r.house).Bind(6, r.flat).Bind(7, r.note);
  return db_->InsertedId(s);
}

// The rows are sorted by the upper-case key, so case does not affect the order, and equal names
// follow their ids. The key itself is not selected, which is why the phone is at position 2.
std::vector<Subscriber> ExchangeDb::SubscribersByName(std::string_view text, size_t limit) {
  auto s = db_->Prepare(
      "SELECT id, name, phone, street, house, flat, note FROM subscribers "
      "WHERE name_key LIKE ?1 ESCAPE '\\' ORDER BY name_key, id LIMIT ?2");
  s.Bind(1, BeginsWithPattern(NameKey(text))).Bind(2, static_cast<int64_t>(limit));
  std::vector<Subscriber> out;
  while (s.Step()) {
    out.push_back({s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), s.Text(6)});
  }
  return out;
}

// A calling point of -1 makes the rule common to all points. An empty prefix is refused by the
// table's CHECK.
void ExchangeDb::AddTranslationRule(const TranslationRule& r) {
  db_->Run(
      "INSERT INTO translation_rules(calling_point, prefix, third, tariff, second) "
      "VALUES (?1, ?2, ?3, ?4, ?5)",
      r.callingPoint, r.prefix, r.third, r.tariff, r.second);
}

// The longest matching prefix wins. At equal length the point's own rule comes before a common
// one, because `calling_point = -1` is false for it and false sorts first; after that the lowest
// id decides. For the number 84951234567 a common rule for "8495" therefore beats the point's own
// rule for "8".
std::optional<TranslationRule> ExchangeDb::TranslationFor(int32_t callingPoint,
                                                          std::string_view number) {
  auto s = db_->Prepare(
      "SELECT calling_point, prefix, third, tariff, second FROM translation_rules "
      "WHERE (calling_point = ?1 OR calling_point = -1) AND substr(?2, 1, length(prefix)) = prefix "
      "ORDER BY length(prefix) DESC, calling_point = -1, id LIMIT 1");
  s.Bind(1, callingPoint).Bind(2, number);
  if (!s.Step()) return std::nullopt;
  return TranslationRule{static_cast<int32_t>(s.Int(0)), s.Text(1), s.Text(2), s.Text(3),
                         s.Text(4)};
}

// The caller chooses the id. The opening balance is written directly, without an entry in
// account_moves, so the moves alone do not add up to the balance.
void ExchangeDb::AddCallingPoint(const CallingPoint& p) {
  db_->Run(
      "INSERT INTO calling_points(id, code, name, ani_prefix, balance) "
      "VALUES (?1, ?2, ?3, ?4, ?5)",
      p.id, p.code, p.name, p.aniPrefix, p.balance);
}

std::optional<CallingPoint> ExchangeDb::CallingPointById(int32_t id) {
  auto s =
      db_->Prepare("SELECT id, code, name, ani_prefix, balance FROM calling_points WHERE id = ?1");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return ReadCallingPoint(s);
}

// The schema does not make this code unique, so the lowest id is taken to give a steady answer.
std::optional<CallingPoint> ExchangeDb::CallingPointByCode(std::string_view code) {
  auto s = db_->Prepare(
      "SELECT id, code, name, ani_prefix, balance FROM calling_points WHERE code = ?1 "
      "ORDER BY id LIMIT 1");
  s.Bind(1, code);
  if (!s.Step()) return std::nullopt;
  return ReadCallingPoint(s);
}

// Finds the point by the start of the caller's number, the longest prefix first: with prefixes 495
// and 4957 the number 4957012 goes to the second. Points with an empty prefix are left out, since
// it would match every number.
std::optional<CallingPoint> ExchangeDb::CallingPointByAni(std::string_view callingNumber) {
  auto s = db_->Prepare(
      "SELECT id, code, name, ani_prefix, balance FROM calling_points "
      "WHERE ani_prefix <> '' AND substr(?1, 1, length(ani_prefix)) = ani_prefix "
      "ORDER BY length(ani_prefix) DESC, id LIMIT 1");
  s.Bind(1, callingNumber);
  if (!s.Step()) return std::nullopt;
  return ReadCallingPoint(s);
}

// Adds a signed amount and logs it with the same sign. There is no lower limit, so a negative
// delta can take the balance below zero, which Charge does not do. For an unknown point the update
// finds no row and the foreign key of account_moves refuses the entry.
void ExchangeDb::AddToBalance(int32_t callingPoint, int64_t delta, int64_t orderId,
                              std::string_view what) {
  Transaction t(*db_);
  db_->Prepare("UPDATE calling_points SET balance = balance + ?2 WHERE id = ?1")
      .Bind(1, callingPoint)
      .Bind(2, delta)
      .Run();
  db_->Run(
      "INSERT INTO account_moves(calling_point, order_id, amount, what) "
      "VALUES (?1, ?2, ?3, ?4)",
      callingPoint, orderId, delta, what);
  t.Commit();
}

// Takes as much of the amount as the account holds and returns what was taken, so the caller has
// to compare the two. With a balance of 300, a charge of 500 takes 300, logs -300 and leaves 0.
int64_t ExchangeDb::Charge(int32_t callingPoint, int64_t amount, int64_t orderId,
                           std::string_view what) {
  // A negative amount must not turn into a payment in. This return comes before the look-up, so an
  // unknown point goes unreported here.
  if (amount <= 0) return 0;
  Transaction t(*db_);
  // The update that changes nothing locks the account's row (a server's other workstations wait
  // for this transaction before they read the balance); a file's writer holds the whole file.
  auto s =
      db_->Prepare("UPDATE calling_points SET balance = balance WHERE id = ?1 RETURNING balance");
  s.Bind(1, callingPoint);
  if (!s.Step()) throw DbError(Path() + ": no calling point " + std::to_string(callingPoint));
  const int64_t balance = s.Int(0);
  s.Run();
  // The inner max treats a balance below zero as empty. With -50 on the account, `taken` would
  // otherwise be -50; now it is 0, and neither the balance nor the log changes.
  const int64_t taken = std::min(amount, std::max<int64_t>(balance, 0));
  if (taken > 0) {
    db_->Prepare("UPDATE calling_points SET balance = balance - ?2 WHERE id = ?1")
        .Bind(1, callingPoint)
        .Bind(2, taken)
        .Run();
    // Money taken is logged as a negative amount; ChargedSince turns the sign round again.
    db_->Run(
        "INSERT INTO account_moves(calling_point, order_id, amount, what) "
        "VALUES (?1, ?2, ?3, ?4)",
        callingPoint, orderId, -taken, what);
  }
  t.Commit();
  return taken;
}

// Sums the costs of the account's other services in states 2 and 3. The given service is left out
// so that its own cost does not count against it. SUM over no rows is NULL, which COALESCE turns
// into 0.
int64_t ExchangeDb::HeldByOtherServices(int32_t callingPoint, int64_t serviceId) {
  auto s = db_->Prepare(
      "SELECT COALESCE(SUM(cost), 0) FROM tariff_services "
      "WHERE calling_point = ?1 AND id <> ?2 AND state IN (2, 3)");
  s.Bind(1, callingPoint).Bind(2, serviceId);
  // An aggregate without GROUP BY returns exactly one row, so the result of Step needs no test.
  s.Step();
  return s.Int(0);
}

// Gives a mark for ChargedSince: take it before making the charges and pass it in afterwards. An
// empty log gives 0, which lies before the first entry.
int64_t ExchangeDb::LastAccountMove() {
  auto s = db_->Prepare("SELECT COALESCE(MAX(id), 0) FROM account_moves");
  s.Step();
  return s.Int(0);
}

// Nets the moves after the mark for each calling point, counting only those of the given orders.
// Moves of -300, -200 and +50 on one point give 450 charged. The result is sorted by point, and a
// point whose moves cancel out still appears, with 0.
std::vector<std::pair<int32_t, int64_t>> ExchangeDb::ChargedSince(
    int64_t afterMove, const std::vector<int64_t>& orderIds) {
  // Binary search needs sorted ids, and the caller's list is const, so a copy is sorted.
  std::vector<int64_t> sorted = orderIds;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::pair<int32_t, int64_t>> out;
  auto s = db_->Prepare(
      "SELECT calling_point, order_id, amount FROM account_moves WHERE id > ?1 ORDER BY id");
  s.Bind(1, afterMove);
  while (s.Step()) {
    if (!std::binary_search(sorted.begin(), sorted.end(), s.Int(1))) continue;
    const auto point = static_cast<int32_t>(s.Int(0));
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == point; });
    // The insert may move the vector's storage, so the iterator it returns replaces the old one.
    if (it == out.end()) it = out.insert(out.end(), {point, 0});
    // Subtracting makes a charge positive and lets a payment back reduce it.
    it->second -= s.Int(2);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Unlike a translation rule, a price may have an empty prefix. It matches every number and ranks
// last by length, so it acts as the price for all other destinations.
void ExchangeDb::AddPrice(const Price& p) {
  db_->Run(
      "INSERT INTO prices(calling_point, prefix, destination, day_price, night_price) "
      "VALUES (?1, ?2, ?3, ?4, ?5)",
      p.callingPoint, p.prefix, p.destination, p.dayPerMinute, p.nightPerMinute);
}

// Ranks the candidates as TranslationFor does: longest prefix, then the point's own price before a
// common one, then the lowest id. Day and night prices are both returned, and the choice between
// them is left to the caller.
std::optional<Price> ExchangeDb::PriceFor(int32_t callingPoint, std::string_view tariffNumber) {
  auto s = db_->Prepare(
      "SELECT calling_point, prefix, destination, day_price, night_price FROM prices "
      "WHERE (calling_point = ?1 OR calling_point = -1) AND substr(?2, 1, length(prefix)) = prefix "
      "ORDER BY length(prefix) DESC, calling_point = -1, id LIMIT 1");
  s.Bind(1, callingPoint).Bind(2, tariffNumber);
  if (!s.Step()) return std::nullopt;
  return Price{static_cast<int32_t>(s.Int(0)), s.Text(1), s.Text(2), s.Int(3), s.Int(4)};
}

// The table accepts numbers from 1 to 65535 and refuses a second item whose code differs only in
// case.
void ExchangeDb::AddTariffItem(const TariffItem& item) {
  db_->Run("INSERT INTO tariff_items(number, code, name, price) VALUES (?1, ?2, ?3, ?4)",
           item.number, item.code, item.name, item.price);
}

std::vector<TariffItem> ExchangeDb::TariffItems() {
  auto s = db_->Prepare("SELECT number, code, name, price FROM tariff_items ORDER BY number");
  std::vector<TariffItem> out;
  while (s.Step()) {
    out.push_back({static_cast<int32_t>(s.Int(0)), s.Text(1), s.Text(2), s.Int(3)});
  }
  return out;
}

// The column's collation ignores case, so "ab" finds an item stored as "AB"; in SQLite this holds
// for ASCII letters only.
std::optional<TariffItem> ExchangeDb::TariffItemByCode(std::string_view code) {
  auto s = db_->Prepare("SELECT number, code, name, price FROM tariff_items WHERE code = ?1");
  s.Bind(1, code);
  if (!s.Step()) return std::nullopt;
  return TariffItem{static_cast<int32_t>(s.Int(0)), s.Text(1), s.Text(2), s.Int(3)};
}

// The id in `r` is not used; the database assigns one and it is returned.
int64_t ExchangeDb::AddTariffService(const TariffServiceRow& r) {
  auto s = db_->PrepareInsert(
      "INSERT INTO tariff_services(order_id, calling_point, tariff_number, called_number, "
      "services, channel, state, opened_at, started_at, last_time, closed_at, duration, cost, "
      "close_code) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
  s.BindAll(r.orderId, r.callingPoint, r.tariffNumber, r.calledNumber);
  s.Bind(5, r.services).Bind(6, r.channel).Bind(7, r.state).Bind(8, r.openedAt);
  s.Bind(9, r.startedAt).Bind(10, r.lastTime).Bind(11, r.closedAt).Bind(12, r.duration);
  s.Bind(13, r.cost).Bind(14, r.closeCode);
  return db_->InsertedId(s);
}

// The columns ReadService reads, in its order.
constexpr std::string_view kSelectServices =
    "SELECT id, order_id, calling_point, tariff_number, called_number, services, channel, state, "
    "opened_at, started_at, last_time, closed_at, duration, cost, close_code FROM tariff_services ";

std::optional<TariffServiceRow> ExchangeDb::TariffService(int64_t id) {
  auto s = db_->Prepare(std::string(kSelectServices) + "WHERE id = ?1");
  s.Bind(1, id);
  if (!s.Step()) return std::nullopt;
  return ReadService(s);
}

// State 4 is closed and everything else counts as not closed, so the two calls for one order
// together give each of its services once.
std::vector<TariffServiceRow> ExchangeDb::TariffServicesOfOrder(int64_t orderId, bool closed) {
  auto s = db_->Prepare(std::string(kSelectServices) +
                        (closed ? "WHERE order_id = ?1 AND state = 4 ORDER BY id"
                                : "WHERE order_id = ?1 AND state <> 4 ORDER BY id"));
  s.Bind(1, orderId);
  std::vector<TariffServiceRow> rows;
  while (s.Step()) rows.push_back(ReadService(s));
  return rows;
}

// Saves only what may change while a service runs. The order, the calling point, the called number
// and the opening time keep their stored values, whatever `r` holds. The parameters follow the
// numbers in the SET list and not the order of the table's columns.
void ExchangeDb::UpdateTariffService(const TariffServiceRow& r) {
  auto s = db_->Prepare(
      "UPDATE tariff_services SET services = ?2, state = ?3, started_at = ?4, last_time = ?5, "
      "closed_at = ?6, duration = ?7, cost = ?8, close_code = ?9, channel = ?10, "
      "tariff_number = ?11 WHERE id = ?1");
  s.BindAll(r.id, r.services, r.state, r.startedAt);
  s.Bind(5, r.lastTime).Bind(6, r.closedAt).Bind(7, r.duration).Bind(8, r.cost);
  s.Bind(9, r.closeCode).Bind(10, r.channel).Bind(11, r.tariffNumber).Run();
}

// The database index and the code together form the key, so loading the same texts again replaces
// them and adds no duplicates.
void ExchangeDb::SetTariffErrorText(int32_t dbIndex, int32_t code, std::string_view text) {
  db_->Run(
      "INSERT INTO tariff_errors(db_index, code, text) VALUES (?1, ?2, ?3) "
      "ON CONFLICT (db_index, code) DO UPDATE SET text = excluded.text",
      dbIndex, code, text);
}

// Nullopt means that no text is stored for this pair, which differs from a stored empty text.
std::optional<std::string> ExchangeDb::TariffErrorText(int32_t dbIndex, int32_t code) {
  auto s = db_->Prepare("SELECT text FROM tariff_errors WHERE db_index = ?1 AND code = ?2");
  s.Bind(1, dbIndex).Bind(2, code);
  if (!s.Step()) return std::nullopt;
  return s.Text(0);
}

}  // namespace pt::host
