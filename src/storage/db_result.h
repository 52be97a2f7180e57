#pragma once
// A value or a DbError, the answer of every store operation.
#include <utility>
#include <variant>

#include "storage/db_error.h"

namespace storage {

template <class T>
class [[nodiscard]] DbResult {
 public:
  DbResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  DbResult(DbError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { return std::get<0>(state_); }
  const T& value() const& { return std::get<0>(state_); }
  // By value, so that `for (auto& row : *db->pending_activity(10))` owns what it walks.
  T value() && { return std::get<0>(std::move(state_)); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T operator*() && { return std::move(*this).value(); }

  const DbError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, DbError> state_;
};

template <>
class [[nodiscard]] DbResult<void> {
 public:
  DbResult() = default;
  DbResult(DbError error) : error_(std::move(error)) {}

  bool ok() const { return !error_; }
  explicit operator bool() const { return ok(); }
  const DbError& error() const { return *error_; }

 private:
  std::optional<DbError> error_;
};

using DbStatus = DbResult<void>;

}  // namespace storage
