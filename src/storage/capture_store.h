#pragma once
// CaptureStore: the root of the capture directories ("<app data>/captures") and the cache of
// their open stores. It maps the current identity of AuthState to its directory, opens that
// directory's Db once and keeps it open for the rest of the process, and hands out Capture values.
// It also keeps "retention-days" per directory and prunes old screenshots in every directory.
//
// Created once at start-up and shared as std::shared_ptr by every recorder, the sync thread and the
// commands. Locks: `open_dbs_` (the cache) is never held together with the session lock; it is held
// while a store is opened (set aside and salvaged too). The retention pass holds it only to look up
// a store and to claim or give back a directory whose store is not open: an opening of that
// directory waits until the pass gives it back, so only one opener is ever on a store's files, while
// every other directory's writers go on. `retention_lock_` comes after the session lock and
// `open_dbs_`, and before any Db lock; `problem_mutex_` is held by itself alone.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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
  // Runs when the retention pass is about to prune a directory's store; tests hold the pass there.
  std::function<void(const std::filesystem::path&)> pruning;
};

// Why the current capture cannot be recorded, as the tray and the interface say it.
struct StorageProblem {
  bool no_room = false;           // its file system is too full to open (or salvage) the store
  std::uint64_t room_needed = 0;  // with no_room: the bytes to free before recording resumes
  // With no_room: the store is open, but its writes fail for lack of room; what is recorded
  // meanwhile is held in memory (Db::held) until there is room.
  bool held = false;

  friend bool operator==(const StorageProblem&, const StorageProblem&) = default;
};

class CaptureStore {
 public:
  // A failed opening is not retried before this much time has passed. After a failure for lack of
  // room the pause doubles at each failure up to kLongestPause, and ends early once the file
  // system has the room the opening asks for (when it did not have it at the failure).
  static constexpr std::chrono::seconds kRetryAfter{5};
  static constexpr std::chrono::seconds kLongestPause{300};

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

  // What kept the last opening of the current capture from recording, or else whether its open
  // store holds rows for lack of room; none when neither, or when there is nothing to record. Any
  // thread, even while a store is being opened.
  std::optional<StorageProblem> problem() const;

  // Writes "retention-days" of the capture's directory unless it already holds `days`.
  util::Status remember_retention(const Capture& capture, std::uint64_t days);

  // Deletes screenshots past the retention of each capture directory on disk (its
  // "retention-days", else its cached managed policy, else `default_days`). Problems are logged.
  void prune_screenshots(std::uint64_t default_days);

 private:
  struct Failure {
    util::Clock::Monotonic at{};
    std::chrono::milliseconds pause{kRetryAfter};
    std::optional<std::uint64_t> room_wanted;  // for lack of room: the free space an opening asks for
    bool had_room = false;                     // whether the file system had it after the failure
  };
  using Entry = std::variant<Db::Handle, Failure>;

  // Under open_dbs_ (`lock`): the open store of `dir`, opening it when no recent failure forbids it
  // and once the retention pass has given the directory back.
  util::Result<Db::Handle> open_locked(std::unique_lock<std::mutex>& lock, const std::filesystem::path& dir);
  util::Result<Db::Handle> open_fresh(const std::filesystem::path& dir, const Failure* last);
  // Whether the pause after `failure` is over, or the room it lacked is there now (`free`).
  bool may_retry(const Failure& failure, std::optional<std::uint64_t> free) const;
  // `current`: the store opened for the current capture (in `dir`), none when it could not be.
  void set_problem(std::optional<StorageProblem> problem, const Db::Handle& current = nullptr,
                   const std::filesystem::path& dir = {});
  // Under open_dbs_: whether the retention pass may open `dir`'s store, which is not open: it is
  // there, not marked damaged and has no salvage to finish.
  static bool may_open_for_retention(const std::filesystem::path& dir);
  void give_back(const std::filesystem::path& dir);
  // Under open_dbs_: the open store of `dir` if the cache holds one.
  Db::Handle cached_locked(const std::filesystem::path& dir) const;
  void prune_directory(const std::filesystem::path& dir, std::uint64_t default_days);
  void prune_store(Db& db, const std::filesystem::path& dir, std::uint64_t default_days);

  const std::filesystem::path root_;
  const std::shared_ptr<auth::AuthState> auth_;
  const CaptureStoreOptions options_;
  std::mutex open_dbs_mutex_;
  std::map<std::filesystem::path, Entry> open_dbs_;  // guarded by open_dbs_mutex_
  std::set<std::filesystem::path> in_retention_;     // guarded by open_dbs_mutex_
  std::condition_variable given_back_;               // with open_dbs_mutex_
  std::mutex retention_lock_;
  mutable std::mutex problem_mutex_;
  std::optional<StorageProblem> problem_;  // guarded by problem_mutex_
  std::weak_ptr<Db> current_db_;           // guarded by problem_mutex_
  std::filesystem::path current_dir_;      // guarded by problem_mutex_
};

}  // namespace storage
