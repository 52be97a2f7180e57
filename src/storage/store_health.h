#pragma once
// StoreHealth: whether a store file has shown damage since it was opened. SQLite notices a damaged
// page only when a statement reads it, so every failure of every statement passes through here;
// once one says the file is damaged (or is not a database), the store is treated like one that
// cannot be opened: the damage is logged and reported once, every later statement is refused, and
// a mark beside the file has the next opening move it aside and start afresh.
//
// Shared (std::shared_ptr) by the connections of one store file; any thread.
#include <atomic>
#include <filesystem>

#include "storage/db_error.h"

namespace storage {

class StoreHealth {
 public:
  explicit StoreHealth(std::filesystem::path store_path) : path_(std::move(store_path)) {}
  StoreHealth(const StoreHealth&) = delete;
  StoreHealth& operator=(const StoreHealth&) = delete;

  // Marks the store damaged when `error` says so (SQLITE_CORRUPT, SQLITE_NOTADB); else nothing.
  void note(const DbError& error);
  bool damaged() const { return damaged_.load(); }

  // What every statement gets once the store is damaged: "database disk image is malformed".
  static DbError refusal();
  // "<store>.damaged": present when the last run found the store damaged.
  static std::filesystem::path mark_of(const std::filesystem::path& store_path);

 private:
  const std::filesystem::path path_;
  std::atomic<bool> damaged_{false};
};

}  // namespace storage
