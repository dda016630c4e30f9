/*
 * Runs SQL with numbered parameters over one libpq connection and hands the results back row by
 * row. Prepare only rewrites placeholders; a Stmt sends its SQL at the first Step, and that path,
 * like Exec, passes through Ready beforehand and through Fail on an error. Ready replaces a dead
 * connection and notes whether a transaction is open, which Fail uses to tell a broken transaction
 * from a lone failed statement. After a broken transaction, ROLLBACK has to come before any other
 * statement. Ddl stands apart: it translates table definitions and needs no connection.
 */
#include "exchange/pg_db.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <vector>

namespace pt::host {
namespace {

// The server's type numbers of the values bound (pg_type).
constexpr Oid kInt8 = 20;
constexpr Oid kText = 25;
constexpr Oid kFloat8 = 701;

// ?1, ?2, ... become $1, $2, ...; quoted texts and names are left as they are.
std::string ServerPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size());
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote != 0) {
      // A doubled quote closes the text and reopens it at once, so 'it''s ?1' stays untouched.
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '?' && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
      // Only the mark is swapped; the loop copies the digits next, so "?12" gives "$12".
      out.push_back('$');
      continue;
    }
    out.push_back(c);
  }
  return out;
}

// The address without the password, for messages.
std::string WithoutPassword(const std::string& uri) {
  const size_t scheme = uri.find("://");
  if (scheme == std::string::npos) return uri;
  const size_t start = scheme + 3;
  const size_t at = uri.find('@', start);
  const size_t slash = uri.find('/', start);
  // An "@" after the first slash belongs to the path or the query, not to a user part.
  if (at == std::string::npos || (slash != std::string::npos && slash < at)) return uri;
  const size_t colon = uri.find(':', start);
  // A first colon past the "@" starts the port, as in ann@db:5432, so there is nothing to cut.
  if (colon == std::string::npos || colon > at) return uri;
  return uri.substr(0, colon) + uri.substr(at);
}

// Returns a copy, so the caller may free the libpq object that owned the message. libpq ends its
// messages with a line break; null gives an empty text.
std::string Trimmed(const char* message) {
  std::string text = message != nullptr ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool IsServerAddress(std::string_view location) {
  return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

// One statement with its parameters and its result, both held as text. libpq keeps the whole
// result in memory and row_ walks through it, starting at -1, before the first row. The PgDb is
// held by reference and must still exist whenever the statement runs.
class PgDb::Stmt final : public StatementImpl {
 public:
  Stmt(PgDb& db, std::string sql) : db_(db), sql_(std::move(sql)) {}
  ~Stmt() { PQclear(result_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  void Bind(int index, int64_t value) override {
    // The longest int64_t takes 20 characters, sign included.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    Set(index, kInt8, std::string(text, end));
  }
  void Bind(int index, double value) override {
    // to_chars writes the shortest form that reads back as the same double, at most 24 characters,
    // whatever the locale.
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    Set(index, kFloat8, std::string(text, end));
  }
  void Bind(int index, std::string_view text) override { Set(index, kText, std::string(text)); }
  // The server infers the type of a NULL from where it goes.
  void BindNull(int index) override {
    Set(index, 0, {});
    // Set marks the value as present, so the flag has to be raised after it. Set also rejects an
    // index below 1 before it is used here.
    null_[static_cast<size_t>(index - 1)] = true;
  }
  bool Step() override {
    // Later calls only move row_. If Execute throws, result_ stays null and the next Step sends
    // the SQL again.
    if (result_ == nullptr) Execute();
    // With two rows, row_ goes from -1 to 0 to 1 and the third call returns false. A command that
    // returns no rows gives false at once.
    if (row_ + 1 >= PQntuples(result_)) return false;
    ++row_;
    return true;
  }
  // Drops the parameters along with the result, so they must be bound again before the next run.
  void Reset() override {
    PQclear(result_);
    result_ = nullptr;
    row_ = -1;
    values_.clear();
    types_.clear();
    null_.clear();
  }
  int64_t Int(int column) const override {
    const char* v = Value(column);
    if (v == nullptr) return 0;
    if (v[0] == 't' || v[0] == 'f') return v[0] == 't' ? 1 : 0;  // a boolean
    int64_t n = 0;
    const char* end = v + std::strlen(v);
    const auto r = std::from_chars(v, end, n);
    // The whole text must be an integer: "12.5" stops at the point and goes on to Real, whose 12.5
    // is cut to 12.
    if (r.ec == std::errc() && r.ptr == end) return n;
    return static_cast<int64_t>(Real(column));  // a numeric sum with a fraction
  }
  double Real(int column) const override {
    const char* v = Value(column);
    if (v == nullptr) return 0;
    double d = 0;
    // A text that does not start with a number leaves d at 0.
    std::from_chars(v, v + std::strlen(v), d);
    return d;
  }
  std::string Text(int column) const override {
    const char* v = Value(column);
    if (v == nullptr) return {};
    return std::string(v, static_cast<size_t>(PQgetlength(result_, row_, column)));
  }
  bool IsNull(int column) const override { return Value(column) == nullptr; }
  // Requires an object made with new, as Prepare does.
  void Release() override { delete this; }

 private:
  void Set(int index, Oid type, std::string value) {
    if (index < 1) throw DbError(db_.name_ + ": bind: no parameter " + std::to_string(index));
    const auto i = static_cast<size_t>(index - 1);
    // Binding ?3 first grows all three lists to 3 entries, with 1 and 2 NULL until they are bound.
    // The lists must keep one length, because Execute passes a single count for them.
    if (values_.size() <= i) {
      // A number the SQL skips is sent as a NULL text, so that the server knows its type.
      values_.resize(i + 1);
      types_.resize(i + 1, kText);
      null_.resize(i + 1, true);
    }
    values_[i] = std::move(value);
    types_[i] = type;
    null_[i] = false;
  }
  // The column of the current row; nullptr for NULL, for no row, or for no such column.
  const char* Value(int column) const {
    if (result_ == nullptr || row_ < 0 || column < 0 || column >= PQnfields(result_) ||
        PQgetisnull(result_, row_, column) != 0) {
      return nullptr;
    }
    return PQgetvalue(result_, row_, column);
  }
  void Execute() {
    if (!db_.Ready(sql_)) {
      // A ROLLBACK the server no longer needs counts as done: the empty result makes Step return
      // false, and being non-null it keeps Step from executing again.
      result_ = PQmakeEmptyPGresult(db_.conn_, PGRES_COMMAND_OK);
      return;
    }
    std::vector<const char*> values(values_.size());
    // The pointers lead into values_, which must not change until PQexecParams returns. A null
    // pointer is sent as NULL.
    for (size_t i = 0; i < values_.size(); ++i) values[i] = null_[i] ? nullptr : values_[i].c_str();
    // The last 0 asks for results as text, which Int and Real rely on to parse them.
    result_ = PQexecParams(db_.conn_, sql_.c_str(), static_cast<int>(values.size()), types_.data(),
                           values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result_);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) return;
    // The message belongs to the result, so it is copied before PQclear. Without a result, only
    // the connection can tell the error.
    const std::string message =
        Trimmed(result_ != nullptr ? PQresultErrorMessage(result_) : PQerrorMessage(db_.conn_));
    PQclear(result_);
    result_ = nullptr;
    db_.Fail(message.c_str());
  }

  PgDb& db_;
  std::string sql_;
  std::vector<std::string> values_;
  std::vector<Oid> types_;
  std::vector<bool> null_;
  PGresult* result_ = nullptr;
  int row_ = -1;
};

PgDb::PgDb(const std::string& uri, bool readOnly)
    : uri_(uri), name_(WithoutPassword(uri)), readOnly_(readOnly) {
  conn_ = PQconnectdb(uri.c_str());
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    const std::string message =
        conn_ != nullptr ? Trimmed(PQerrorMessage(conn_)) : std::string("out of memory");
    // The destructor does not run when a constructor throws, so the connection is closed here,
    // after its message was copied.
    PQfinish(conn_);
    conn_ = nullptr;
    throw DbError(name_ + ": " + message);
  }
  Setup();
}

PgDb::~PgDb() {
  PQfinish(conn_);
}

// Settings of the session, which a new one starts without; hence the call after PQreset as well as
// after the first connect.
void PgDb::Setup() {
  // The server's notices (a table that already exists, ...) are not the workstation's business:
  // libpq would print them on the host's stderr.
  PQsetNoticeProcessor(
      conn_, [](void*, const char*) {}, nullptr);
  if (PQsetClientEncoding(conn_, "UTF8") != 0) Fail(PQerrorMessage(conn_));
  if (readOnly_) {
    PGresult* r = PQexec(conn_, "SET default_transaction_read_only = on");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) Fail(PQerrorMessage(conn_));
  }
}

bool PgDb::Ready(std::string_view sql) {
  if (lostInTransaction_) {
    // The match is exact: another spelling throws like any other statement, and the flag stays
    // set.
    if (sql == "ROLLBACK") {
      lostInTransaction_ = false;  // the server ended it with the connection
      return false;
    }
    throw DbConnectionLost(name_ + ": the transaction was lost with the connection to the server");
  }
  // Outside a transaction a connection the server ended while it was idle (a restart, an
  // administrator) is noticed before the statement is sent, and replaced.
  Connected();
  if (PQstatus(conn_) != CONNECTION_OK) {
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK) {
      throw DbConnectionLost(name_ +
                             ": cannot reconnect to the server: " + Trimmed(PQerrorMessage(conn_)));
    }
    Setup();
  }
  // Noted before sending, because libpq cannot tell after a loss whether a transaction was open.
  inTransactionBefore_ = InTransaction();
  return true;
}

void PgDb::Fail(const char* serverMessage) {
  std::string text = Trimmed(serverMessage);
  if (PQstatus(conn_) != CONNECTION_OK) {
    // Outside a transaction the flag stays clear, so the next Ready may simply reconnect.
    if (inTransactionBefore_) lostInTransaction_ = true;
    text = "the connection to the server was lost" + (text.empty() ? "" : " (" + text + ")");
    throw DbConnectionLost(name_ + ": " + text);
  }
  throw DbError(name_ + ": " + text);
}

// Sends the text as it is, with no placeholders rewritten, and drops any rows. PQexec takes
// several statements separated by semicolons, which PQexecParams refuses.
void PgDb::Exec(std::string_view sql) {
  const std::string text(sql);
  if (!Ready(text)) return;
  PGresult* r = PQexec(conn_, text.c_str());
  const ExecStatusType status = PQresultStatus(r);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    PQclear(r);
    return;
  }
  const std::string message =
      Trimmed(r != nullptr ? PQresultErrorMessage(r) : PQerrorMessage(conn_));
  PQclear(r);
  Fail(message.c_str());
}

Statement PgDb::Prepare(std::string_view sql) {
  return Statement(new Stmt(*this, ServerPlaceholders(sql)));
}

Statement PgDb::PrepareInsert(std::string_view insertSql) {
  // The clause goes at the very end, so the SQL must not end in a semicolon, and the table needs a
  // column named id.
  return Prepare(std::string(insertSql) + " RETURNING id");
}

int64_t PgDb::InsertedId(Statement& insert) {
  // This Step is what runs the INSERT. No row comes back when, for example, ON CONFLICT DO NOTHING
  // skipped it.
  if (!insert.Step()) throw DbError(name_ + ": the row was not added");
  const int64_t id = insert.Int(0);
  insert.Run();
  return id;
}

bool PgDb::InTransaction() const {
  // A lost transaction counts as open until its ROLLBACK clears the flag, just as one in error
  // does on the server.
  if (lostInTransaction_) return true;
  const PGTransactionStatusType s = PQtransactionStatus(conn_);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

bool PgDb::HasTable(std::string_view name) {
  // The comparison minds letter case, and PostgreSQL stores unquoted names in lower case: a table
  // created as Orders is found as "orders".
  auto s = Prepare(
      "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND tablename = ?1");
  s.Bind(1, name);
  return s.Step();
}

std::string PgDb::Ddl(std::string_view sqliteDdl) const {
  std::string out;
  size_t i = 0;
  while (i < sqliteDdl.size()) {
    if (!IsWordChar(sqliteDdl[i])) {
      out.push_back(sqliteDdl[i++]);
      continue;
    }
    size_t end = i;
    while (end < sqliteDdl.size() && IsWordChar(sqliteDdl[end])) ++end;
    const std::string_view word = sqliteDdl.substr(i, end - i);
    const std::string_view rest = sqliteDdl.substr(end);
    // Only the type is replaced; " PRIMARY KEY" is copied by the following turns. "id INTEGER
    // PRIMARY KEY" gives "id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY". This test must
    // precede the plain INTEGER one.
    if (word == "INTEGER" && rest.starts_with(" PRIMARY KEY")) {
      out += "BIGINT GENERATED BY DEFAULT AS IDENTITY";
    } else if (word == "INTEGER") {
      out += "BIGINT";
    } else if (word == "REAL") {
      out += "DOUBLE PRECISION";
    } else if (word == "COLLATE" && rest.starts_with(" NOCASE")) {
      out += "COLLATE pt_nocase";  // kNoCaseCollation
      end += std::string_view(" NOCASE").size();
    } else {
      out += word;
    }
    i = end;
  }
  return out;
}

void PgDb::BeginWrite() {
  // Read committed: what two workstations may both change (an account's balance, the order
  // numbers) is locked by the row update or taken from a sequence.
  Prepare("BEGIN").Run();
}

bool PgDb::Connected() {
  // PQconsumeInput takes what has already arrived without waiting, so the check costs no round
  // trip. If it meets the end of the connection, PQstatus below shows it.
  if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE) {
    // The server's last message and the end of the connection may take two reads.
    for (int i = 0; i < 2 && PQconsumeInput(conn_) != 0; ++i) {
    }
  }
  return PQstatus(conn_) == CONNECTION_OK;
}

int PgDb::BackendPid() const {
  return PQbackendPID(conn_);
}

}  // namespace pt::host
