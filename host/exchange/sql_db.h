// One connection to the exchange's database, whatever its engine (an SQLite file, a PostgreSQL
// server): SQL with the parameters ?1, ?2, ... bound as values, never spliced into the text, and
// write transactions. Every failure throws DbError naming the database.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pt::host {

class DbError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The connection to a database server was lost: the transaction it was in is rolled back, and
// the next statement after that transaction connects again.
class DbConnectionLost : public DbError {
 public:
  using DbError::DbError;
};

// A prepared statement of one engine, driven through Statement.
class StatementImpl {
 public:
  virtual void Bind(int index, int64_t value) = 0;
  virtual void Bind(int index, double value) = 0;
  virtual void Bind(int index, std::string_view text) = 0;
  virtual void BindNull(int index) = 0;
  virtual bool Step() = 0;
  virtual void Reset() = 0;
  virtual int64_t Int(int column) const = 0;
  virtual double Real(int column) const = 0;
  virtual std::string Text(int column) const = 0;
  virtual bool IsNull(int column) const = 0;
  // The statement is done with: a kept one is made ready for its next use, another is deleted.
  virtual void Release() = 0;

 protected:
  ~StatementImpl() = default;
};

// A prepared statement; parameters are numbered from 1.
class Statement {
 public:
  explicit Statement(StatementImpl* impl) : impl_(impl) {}
  ~Statement() {
    if (impl_ != nullptr) impl_->Release();
  }
  Statement(Statement&& other) noexcept : impl_(other.impl_) { other.impl_ = nullptr; }
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;

  Statement& Bind(int index, int64_t value) {
    impl_->Bind(index, value);
    return *this;
  }
  Statement& Bind(int index, int value) { return Bind(index, static_cast<int64_t>(value)); }
  Statement& Bind(int index, double value) {
    impl_->Bind(index, value);
    return *this;
  }
  Statement& Bind(int index, std::string_view text) {
    impl_->Bind(index, text);
    return *this;
  }
  Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  Statement& Bind(int index, const std::string& text) {
    return Bind(index, std::string_view(text));
  }
  Statement& BindNull(int index) {
    impl_->BindNull(index);
    return *this;
  }
  // Binds the values to ?1, ?2, ... in their order.
  template <typename... Values>
  Statement& BindAll(const Values&... values) {
    int index = 0;
    (Bind(++index, values), ...);
    return *this;
  }
  // Steps once: true while a row is there.
  bool Step() { return impl_->Step(); }
  // Steps to the end (statements without rows).
  void Run() {
    while (Step()) {
    }
  }
  // Ready to be bound and run again.
  void Reset() { impl_->Reset(); }

  int64_t Int(int column) const { return impl_->Int(column); }
  double Real(int column) const { return impl_->Real(column); }
  std::string Text(int column) const { return impl_->Text(column); }
  bool IsNull(int column) const { return impl_->IsNull(column); }

 private:
  StatementImpl* impl_;
};

class SqlDb {
 public:
  enum class Engine { kSqlite, kPostgres };
  virtual ~SqlDb() = default;

  virtual Engine Kind() const = 0;
  // The file, or the server's address without a password: for messages.
  virtual const std::string& Name() const = 0;
  // Runs SQL without parameters (schema, transactions); several statements may follow each other.
  virtual void Exec(std::string_view sql) = 0;
  virtual Statement Prepare(std::string_view sql) = 0;
  // An INSERT into a table with an automatic `id`, prepared so that InsertedId can run it.
  virtual Statement PrepareInsert(std::string_view insertSql) = 0;
  // Runs the INSERT PrepareInsert made; the new row's id.
  virtual int64_t InsertedId(Statement& insert) = 0;
  // Whether a transaction is open on this connection.
  virtual bool InTransaction() const = 0;
  virtual bool HasTable(std::string_view name) = 0;
  // The engine's own form of a table definition written for SQLite (types, automatic keys).
  virtual std::string Ddl(std::string_view sqliteDdl) const = 0;
  // Opens a write transaction that several workstations on one database take in turns.
  virtual void BeginWrite() = 0;

  // Runs one statement with the values bound to ?1, ?2, ... in their order.
  template <typename... Values>
  void Run(std::string_view sql, const Values&... values) {
    Prepare(sql).BindAll(values...).Run();
  }
};

// A write transaction: the outermost one is the engine's BeginWrite; inner ones are savepoints.
// Rolled back at destruction unless Commit() ran.
class Transaction {
 public:
  explicit Transaction(SqlDb& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  SqlDb& db_;
  bool outer_;
  bool done_ = false;
};

}  // namespace pt::host
