#pragma once
// A quick integrity check of a store file (SQLite's quick_check: every page and record, without
// matching indexes to their tables), so that damage in a part no statement has read yet is noticed
// too. It runs over a read-only connection of its own: in WAL mode it neither waits for the store's
// writers nor holds them up, so start-up does not wait for it.
#include <filesystem>
#include <memory>
#include <stop_token>
#include <thread>

#include "storage/db_result.h"
#include "storage/store_health.h"

namespace storage {

// Checks the file; damage found goes to `health`. A requested stop interrupts the check without a
// verdict. The error is that of a check that could not run; damage found is noted, not returned.
DbStatus run_quick_check(const std::filesystem::path& path, const std::shared_ptr<StoreHealth>& health,
                         std::stop_token stop = {});

// run_quick_check on a thread of its own, started at construction. Owns the thread and keeps the
// health alive while it runs; destruction interrupts the check and joins the thread.
class IntegrityCheck {
 public:
  IntegrityCheck(std::filesystem::path path, std::shared_ptr<StoreHealth> health);
  IntegrityCheck(const IntegrityCheck&) = delete;
  IntegrityCheck& operator=(const IntegrityCheck&) = delete;

 private:
  std::jthread thread_;
};

}  // namespace storage
