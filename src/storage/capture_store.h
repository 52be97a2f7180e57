#pragma once
// CaptureStore: the root of the capture directories ("<app data>/captures") and the cache of
// their open stores. It maps the current identity of AuthState to its directory, opens that
// directory's Db once and keeps it open for the rest of the process, and hands out Capture values.
// It also keeps "retention-days" per directory and prunes old screenshots in every directory.
//
// Created once at start-up and shared as std::shared_ptr by every recorder, the sync thread and the
// commands. Locks: `open_dbs_` (the cache) is never held together with the session lock; it is held
// while a store is opened (set aside and salvaged too), and by the retention pass while it works on a
// store that is not open, so only one opener is ever on a store's files. `retention_lock_` comes after
// the session lock and `open_dbs_`, and before any Db lock.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>

#include "auth/auth_state.h"
#include "storage/capture.h"
#include "storage/db.h"
#include "util/clock.h"
#include "util/result.h"

namespace storage {

inline constexpr const char* kCaptureStorageUnavailable = "capture storage is unavailable";
// Texts of the callers that need a current capture, or the one they started with.
inline constexpr const char* kNoCaptureWorkspace = "no capture workspace is active";
inline constexpr const char* kCaptureWorkspaceChanged = "capture workspace changed";

struct CaptureStoreOptions {
  const util::Clock* clock = &util::system_clock();
  // Opens the "data.db" of the current capture; empty: Db::open_or_recover.
  std::function<DbResult<Db::Handle>(const std::filesystem::path&)> open_db;
  // Opens a "data.db" that is not open for one retention pass; empty: Db::open.
  std::function<DbResult<Db::Handle>(const std::filesystem::path&)> open_for_retention;
};

class CaptureStore {
 public:
  // A failed opening is not retried before this much time has passed.
  static constexpr std::chrono::seconds kRetryAfter{5};

  // Creates nothing on disk.
  CaptureStore(const std::filesystem::path& app_data_dir, std::shared_ptr<auth::AuthState> auth,
               CaptureStoreOptions options = {});
  CaptureStore(const CaptureStore&) = delete;
  CaptureStore& operator=(const CaptureStore&) = delete;

  const std::filesystem::path& root() const { return root_; }
  // The session holder whose identity this store follows.
  const std::shared_ptr<auth::AuthState>& auth() const { return auth_; }

  // The capture of the current identity: none when there is nothing to record for (or the identity
  // moved while resolving), else the Capture, or "invalid capture user", "invalid capture
  // workspace", "capture storage is unavailable". May create the directory and open its store.
  // Never call it while holding the session lock.
  util::Result<std::optional<Capture>> try_current();

  // Writes "retention-days" of the capture's directory unless it already holds `days`.
  util::Status remember_retention(const Capture& capture, std::uint64_t days);

  // Deletes screenshots past the retention of each capture directory on disk (its
  // "retention-days", else its cached managed policy, else `default_days`). Problems are logged.
  void prune_screenshots(std::uint64_t default_days);

 private:
  using FailedAt = util::Clock::Monotonic;
  using Entry = std::variant<Db::Handle, FailedAt>;

  // Under open_dbs_: the open store of `dir`, opening it when no recent failure forbids it.
  util::Result<Db::Handle> open_locked(const std::filesystem::path& dir);
  // The open store of `dir` if the cache holds one; the second under open_dbs_.
  Db::Handle cached(const std::filesystem::path& dir);
  Db::Handle cached_locked(const std::filesystem::path& dir) const;
  void prune_directory(const std::filesystem::path& dir, std::uint64_t default_days);
  void prune_store(Db& db, const std::filesystem::path& dir, std::uint64_t default_days);

  const std::filesystem::path root_;
  const std::shared_ptr<auth::AuthState> auth_;
  const CaptureStoreOptions options_;
  std::mutex open_dbs_mutex_;
  std::map<std::filesystem::path, Entry> open_dbs_;  // guarded by open_dbs_mutex_
  std::mutex retention_lock_;
};

}  // namespace storage
