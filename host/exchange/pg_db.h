// The exchange's database on a PostgreSQL server, through libpq: one connection, addressed by a
// URI (postgresql://user@host:port/dbname, ?host=/socket/dir for a Unix socket). A lost
// connection fails the statement and the transaction it was in; the next statement after that
// transaction reconnects.
#pragma once

#include <string>
#include <string_view>

#include "exchange/sql_db.h"

struct pg_conn;

namespace pt::host {

// A collation that compares texts without their letter case (ICU), for COLLATE NOCASE.
inline constexpr std::string_view kNoCaseCollation =
    "CREATE COLLATION IF NOT EXISTS pt_nocase "
    "(provider = icu, locale = 'und-u-ks-level2', deterministic = false)";

// Whether `location` names a database server rather than a file.
bool IsServerAddress(std::string_view location);

class PgDb final : public SqlDb {
 public:
  // Connects; with `readOnly` every transaction of the connection is read-only.
  PgDb(const std::string& uri, bool readOnly);
  ~PgDb() override;
  PgDb(const PgDb&) = delete;
  PgDb& operator=(const PgDb&) = delete;

  Engine Kind() const override { return Engine::kPostgres; }
  const std::string& Name() const override { return name_; }
  void Exec(std::string_view sql) override;
  Statement Prepare(std::string_view sql) override;
  // The server answers the id with the row (RETURNING id).
  Statement PrepareInsert(std::string_view insertSql) override;
  int64_t InsertedId(Statement& insert) override;
  bool InTransaction() const override;
  bool HasTable(std::string_view name) override;
  // INTEGER is 64-bit, REAL double precision, INTEGER PRIMARY KEY an identity column, COLLATE
  // NOCASE the collation pt_nocase (kNoCaseCollation: the schema creates it first).
  std::string Ddl(std::string_view sqliteDdl) const override;
  void BeginWrite() override;

  // Whether the connection is up as far as this side can tell without asking the server: what
  // the server sent while the connection was idle is read (its last words when it ended it).
  bool Connected();
  // The server process serving this connection (to end it from another, in tests).
  int BackendPid() const;

 private:
  class Stmt;
  friend class Stmt;
  // Makes sure there is a connection to run a statement on: reconnects after a loss, unless the
  // transaction the loss broke is still open (only its ROLLBACK may run then).
  // False for the ROLLBACK of that transaction: the server ended it already, nothing to run.
  bool Ready(std::string_view sql);
  void Setup();
  // Throws the error of the last statement, noting a lost connection.
  [[noreturn]] void Fail(const char* serverMessage);

  pg_conn* conn_ = nullptr;
  std::string uri_;
  std::string name_;
  bool readOnly_;
  bool lostInTransaction_ = false;
  bool inTransactionBefore_ = false;  // of the statement running
};

}  // namespace pt::host
