#include "exchange/sqlite_db.h"

#include <sqlite3.h>

#include <filesystem>

namespace pt::host {

SqliteDb::SqliteDb(const std::string& path, Mode mode) : path_(path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool exists = fs::exists(path, ec);
  if ((mode == Mode::kOpenExisting || mode == Mode::kReadOnly) && !exists) {
    throw DbError(path + ": no such database file");
  }
  if (mode == Mode::kCreateNew && exists) {
    throw DbError(path + ": the file already exists");
  }
  const int flags = mode == Mode::kReadOnly    ? SQLITE_OPEN_READONLY
                    : mode == Mode::kCreateNew ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                               : SQLITE_OPEN_READWRITE;
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError(path + ": " + message);
  }
  // Other workstations on the same database wait their turn for the write lock.
  sqlite3_busy_timeout(db_, 60000);
  sqlite3_extended_result_codes(db_, 1);
}

SqliteDb::~SqliteDb() {
  for (auto& [sql, c] : cache_) sqlite3_finalize(c.stmt);
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

SqliteDb::SqliteDb(SqliteDb&& other) noexcept
    : db_(other.db_), path_(std::move(other.path_)), cache_(std::move(other.cache_)) {
  other.db_ = nullptr;
  other.cache_.clear();
}

void SqliteDb::Exec(std::string_view sql) {
  char* error = nullptr;
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw DbError(path_ + ": " + message);
  }
}

Statement SqliteDb::Prepare(std::string_view sql) {
  auto it = cache_.find(std::string(sql));
  if (it != cache_.end() && !it->second.inUse) {
    it->second.inUse = true;
    return Statement(db_, it->second.stmt, &it->second.inUse);
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
      SQLITE_OK) {
    throw DbError(path_ + ": " + sqlite3_errmsg(db_));
  }
  if (it != cache_.end()) return Statement(db_, stmt);  // the kept one is busy: one of its own
  Cached& kept = cache_[std::string(sql)];
  kept.stmt = stmt;
  kept.inUse = true;
  return Statement(db_, stmt, &kept.inUse);
}

int64_t SqliteDb::LastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}
int SqliteDb::Changes() const {
  return sqlite3_changes(db_);
}

Statement::~Statement() {
  if (stmt_ == nullptr) return;
  if (inUse_ == nullptr) {
    sqlite3_finalize(stmt_);
    return;
  }
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  *inUse_ = false;
}

void Statement::Check(int rc, const char* what) const {
  if (rc != SQLITE_OK) throw DbError(std::string(what) + ": " + sqlite3_errmsg(db_));
}

Statement& Statement::Bind(int index, int64_t value) {
  Check(sqlite3_bind_int64(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  Check(sqlite3_bind_double(stmt_, index, value), "bind");
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) {
  Check(
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT),
      "bind");
  return *this;
}

Statement& Statement::BindNull(int index) {
  Check(sqlite3_bind_null(stmt_, index), "bind");
  return *this;
}

bool Statement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw DbError(std::string("database: ") + sqlite3_errmsg(db_));
}

void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int64_t Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}
double Statement::Real(int column) const {
  return sqlite3_column_double(stmt_, column);
}
std::string Statement::Text(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  if (p == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(p),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}
bool Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

bool SqliteDb::InTransaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

Transaction::Transaction(SqliteDb& db) : db_(db), outer_(!db.InTransaction()) {
  // The outermost transaction takes the write lock at once: one that read first could not write
  // after another process wrote (WAL), and would fail instead of waiting its turn.
  db_.Prepare(outer_ ? "BEGIN IMMEDIATE" : "SAVEPOINT pt_transaction").Run();
}

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.Exec(outer_ ? "ROLLBACK" : "ROLLBACK TO pt_transaction; RELEASE pt_transaction");
    } catch (...) {
    }
  }
}

void Transaction::Commit() {
  db_.Prepare(outer_ ? "COMMIT" : "RELEASE pt_transaction").Run();
  done_ = true;
}

}  // namespace pt::host
