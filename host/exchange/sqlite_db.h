// A thin owner of one SQLite connection and its prepared statements. Values are bound as
// parameters, never spliced into SQL; every failure throws DbError with SQLite's message and,
// for opening, the file's name. A statement is compiled once per connection and kept for the
// next use of the same SQL (one in use at a time; a second, nested use gets one of its own).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace pt::host {

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Statement;

class SqliteDb {
 public:
  enum class Mode { kOpenExisting, kCreateNew, kReadOnly };
  // Opens the file; kOpenExisting and kReadOnly refuse a missing file, kCreateNew an existing
  // one. Through kReadOnly every write fails and the file is left as it was.
  SqliteDb(const std::string& path, Mode mode);
  ~SqliteDb();
  SqliteDb(SqliteDb&& other) noexcept;
  SqliteDb& operator=(SqliteDb&&) = delete;
  SqliteDb(const SqliteDb&) = delete;

  const std::string& Path() const { return path_; }
  // Runs SQL without parameters (schema, pragmas, transactions).
  void Exec(std::string_view sql);
  Statement Prepare(std::string_view sql);
  // Runs one statement with the values bound to ?1, ?2, ... in their order.
  template <typename... Values>
  void Run(std::string_view sql, const Values&... values);
  int64_t LastInsertId() const;
  int Changes() const;
  // Whether a transaction is open on this connection.
  bool InTransaction() const;
  sqlite3* Handle() const { return db_; }

 private:
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  sqlite3* db_ = nullptr;
  std::string path_;
  std::unordered_map<std::string, Cached> cache_;  // nodes stay put: `inUse` is pointed at
};

// A prepared statement; parameters are numbered from 1.
class Statement {
 public:
  // `inUse`: the cache's flag of a kept statement (reset, not finalized, at the end); nullptr for
  // a statement of its own.
  Statement(sqlite3* db, sqlite3_stmt* stmt, bool* inUse = nullptr)
      : db_(db), stmt_(stmt), inUse_(inUse) {}
  ~Statement();
  Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_), inUse_(other.inUse_) {
    other.stmt_ = nullptr;
    other.inUse_ = nullptr;
  }
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  Statement& Bind(int index, const std::string& text) {
    return Bind(index, std::string_view(text));
  }
  Statement& BindNull(int index);
  // Binds the values to ?1, ?2, ... in their order.
  template <typename... Values>
  Statement& BindAll(const Values&... values) {
    int index = 0;
    (Bind(++index, values), ...);
    return *this;
  }
  // Steps once: true while a row is there.
  bool Step();
  // Steps to the end (statements without rows).
  void Run();
  void Reset();

  int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

 private:
  void Check(int rc, const char* what) const;
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  bool* inUse_;
};

template <typename... Values>
void SqliteDb::Run(std::string_view sql, const Values&... values) {
  Prepare(sql).BindAll(values...).Run();
}

// A write transaction: the outermost one is BEGIN IMMEDIATE (it holds the database's write lock
// from its start, so that several processes on one database take turns); inner ones are
// savepoints. Rolled back at destruction unless Commit() ran.
class Transaction {
 public:
  explicit Transaction(SqliteDb& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  SqliteDb& db_;
  bool outer_;
  bool done_ = false;
};

}  // namespace pt::host
