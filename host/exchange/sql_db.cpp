#include "exchange/sql_db.h"

namespace pt::host {

Transaction::Transaction(SqlDb& db) : db_(db), outer_(!db.InTransaction()) {
  if (outer_) {
    db_.BeginWrite();
  } else {
    db_.Prepare("SAVEPOINT pt_transaction").Run();
  }
}

Transaction::~Transaction() {
  if (done_) return;
  try {
    db_.Exec(outer_ ? "ROLLBACK" : "ROLLBACK TO pt_transaction; RELEASE pt_transaction");
  } catch (...) {
    // A connection already lost has rolled the transaction back itself.
  }
}

void Transaction::Commit() {
  db_.Prepare(outer_ ? "COMMIT" : "RELEASE pt_transaction").Run();
  done_ = true;
}

}  // namespace pt::host
