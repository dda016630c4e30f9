// The exchange's database in one SQLite file: a connection that keeps each statement compiled
// for the next use of the same SQL (one in use at a time; a second, nested use gets one of its
// own). Several workstations on one file take turns through BEGIN IMMEDIATE.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "exchange/sql_db.h"

struct sqlite3;
struct sqlite3_stmt;

namespace pt::host {

class SqliteDb final : public SqlDb {
 public:
  enum class Mode { kOpenExisting, kCreateNew, kReadOnly };
  // Opens the file; kOpenExisting and kReadOnly refuse a missing file, kCreateNew an existing
  // one. Through kReadOnly every write fails and the file is left as it was.
  SqliteDb(const std::string& path, Mode mode);
  ~SqliteDb() override;
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  Engine Kind() const override { return Engine::kSqlite; }
  const std::string& Name() const override { return path_; }
  void Exec(std::string_view sql) override;
  Statement Prepare(std::string_view sql) override;
  Statement PrepareInsert(std::string_view insertSql) override { return Prepare(insertSql); }
  int64_t InsertedId(Statement& insert) override;
  bool InTransaction() const override;
  bool HasTable(std::string_view name) override;
  std::string Ddl(std::string_view sqliteDdl) const override { return std::string(sqliteDdl); }
  // BEGIN IMMEDIATE: the write lock from the start, so that a transaction that read first does
  // not fail to write after another process wrote (WAL); it waits its turn instead.
  void BeginWrite() override;

  sqlite3* Handle() const { return db_; }

 private:
  class Stmt;
  sqlite3* db_ = nullptr;
  std::string path_;
  std::unordered_map<std::string, std::unique_ptr<Stmt>> cache_;
};

}  // namespace pt::host
