#pragma once
// An immediate write transaction that rolls back unless committed, so a multi-statement change
// lands whole or not at all.
#include <utility>

#include "storage/connection.h"

namespace storage {

class Transaction {
 public:
  // Takes the write lock at once (BEGIN IMMEDIATE), waiting up to the busy timeout.
  static DbResult<Transaction> begin(Connection& connection);

  Transaction(Transaction&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();

  DbStatus commit();

 private:
  explicit Transaction(Connection& connection) : connection_(&connection) {}

  Connection* connection_;  // not owned; null once committed or rolled back
};

}  // namespace storage
