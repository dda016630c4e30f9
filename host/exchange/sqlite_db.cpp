/*
 * Runs the exchange's SQL on one SQLite connection and keeps the compiled statements for reuse.
 * Prepare finds or compiles a Stmt by its SQL text and hands it out inside a Statement; when that
 * Statement ends, Release makes the kept Stmt free again or deletes a spare one. Errors of SQLite
 * come out as DbError. A Statement must end before the SqliteDb does, since it points into the
 * cache.
 */
#include "exchange/sqlite_db.h"

#include <sqlite3.h>

#include <filesystem>

namespace pt::host {

class SqliteDb::Stmt final : public StatementImpl {
 public:
  // `kept`: the connection's compiled statement, reset at release; otherwise deleted then.
  Stmt(sqlite3* db, sqlite3_stmt* stmt, bool kept) : db_(db), stmt_(stmt), kept_(kept) {}
  ~Stmt() { sqlite3_finalize(stmt_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // Set by Prepare, cleared by Release. While it is set, a second user would rebind and reset the
  // rows the first is still reading.
  bool inUse = false;

  void Bind(int index, int64_t value) override { Check(sqlite3_bind_int64(stmt_, index, value)); }
  void Bind(int index, double value) override { Check(sqlite3_bind_double(stmt_, index, value)); }
  void Bind(int index, std::string_view text) override {
    // SQLITE_TRANSIENT has SQLite copy the text at once, as the view may point to a temporary that
    // is gone before Step.
    Check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
  }
  void BindNull(int index) override { Check(sqlite3_bind_null(stmt_, index)); }
  bool Step() override {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw DbError(std::string("database: ") + sqlite3_errmsg(db_));
  }
  // sqlite3_reset leaves the bindings in place; without clearing them, a parameter not bound in
  // the next use would keep its old value.
  void Reset() override {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  int64_t Int(int column) const override { return sqlite3_column_int64(stmt_, column); }
  double Real(int column) const override { return sqlite3_column_double(stmt_, column); }
  std::string Text(int column) const override {
    const auto* p = sqlite3_column_text(stmt_, column);
    if (p == nullptr) return {};
    // The length is asked after the conversion to text, so it counts UTF-8 bytes, and a zero byte
    // inside the text does not cut it.
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
  }
  bool IsNull(int column) const override {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
  }
  void Release() override {
    if (!kept_) {
      delete this;
      return;
    }
    Reset();
    inUse = false;
  }

 private:
  void Check(int rc) const {
    if (rc != SQLITE_OK) throw DbError(std::string("bind: ") + sqlite3_errmsg(db_));
  }
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  bool kept_;
};

SqliteDb::SqliteDb(const std::string& path, Mode mode) : path_(path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // With an error code argument, a check that fails counts as "does not exist" instead of
  // throwing.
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
    // A failed open can still leave a handle, which holds the message and must be closed here: the
    // destructor does not run when the constructor throws.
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
  // The statements are finalized first; sqlite3_close_v2 would otherwise keep the connection alive
  // behind them.
  cache_.clear();
  if (db_ != nullptr) sqlite3_close_v2(db_);
}

void SqliteDb::Exec(std::string_view sql) {
  char* error = nullptr;
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  const std::string text(sql);
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error != nullptr ? error : sqlite3_errmsg(db_);
    sqlite3_free(error);
    throw DbError(path_ + ": " + message);
  }
}

Statement SqliteDb::Prepare(std::string_view sql) {
  auto it = cache_.find(std::string(sql));
  if (it != cache_.end() && !it->second->inUse) {
    it->second->inUse = true;
    return Statement(it->second.get());
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) !=
      SQLITE_OK) {
    throw DbError(path_ + ": " + sqlite3_errmsg(db_));
  }
  // The kept one is busy (a nested use): one of its own, deleted when released.
  if (it != cache_.end()) return Statement(new Stmt(db_, stmt, false));
  // The map holds pointers, so a Stmt keeps its address when the map grows and Statements already
  // handed out stay valid.
  auto& kept = cache_[std::string(sql)];
  kept = std::make_unique<Stmt>(db_, stmt, true);
  kept->inUse = true;
  return Statement(kept.get());
}

int64_t SqliteDb::InsertedId(Statement& insert) {
  insert.Run();
  return sqlite3_last_insert_rowid(db_);
}

bool SqliteDb::InTransaction() const {
  // Autocommit is off while a transaction is open, so this also sees one begun through Exec.
  return sqlite3_get_autocommit(db_) == 0;
}

bool SqliteDb::HasTable(std::string_view name) {
  auto s = Prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  s.Bind(1, name);
  return s.Step();
}

void SqliteDb::BeginWrite() {
  Prepare("BEGIN IMMEDIATE").Run();
}

}  // namespace pt::host
