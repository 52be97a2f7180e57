#pragma once
// A quick integrity check of a store file (SQLite's quick_check: every page and record, without
// matching indexes to their tables), so that damage in a part no statement has read yet is noticed
// too. It runs over a read-only connection of its own: in WAL mode it neither waits for the store's
// writers nor holds them up, so start-up does not wait for it.
#include <chrono>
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

// run_quick_check on a thread of its own, started at construction, the check itself after `delay`:
// it reads the whole file, and the first answers after a start, which read their part of it cold
// too, should not wait for its reads. Owns the thread and keeps the health alive while it runs;
// destruction ends the wait or interrupts the check, and joins the thread.
class IntegrityCheck {
 public:
  static constexpr std::chrono::milliseconds kStartDelay{5000};

  IntegrityCheck(std::filesystem::path path, std::shared_ptr<StoreHealth> health,
                 std::chrono::milliseconds delay = kStartDelay);
  IntegrityCheck(const IntegrityCheck&) = delete;
  IntegrityCheck& operator=(const IntegrityCheck&) = delete;

 private:
  std::jthread thread_;
};

}  // namespace storage
