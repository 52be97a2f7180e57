#include "storage/transaction.h"

namespace storage {

DbResult<Transaction> Transaction::begin(Connection& connection) {
  if (auto begun = connection.exec("BEGIN IMMEDIATE"); !begun) return begun.error();
  return Transaction(connection);
}

Transaction::~Transaction() {
  // A failed rollback leaves SQLite to roll back when the connection closes.
  if (connection_) (void)connection_->exec("ROLLBACK");
}

DbStatus Transaction::commit() {
  auto committed = connection_->exec("COMMIT");
  if (committed) connection_ = nullptr;
  return committed;
}

}  // namespace storage
