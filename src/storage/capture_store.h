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
// `open_dbs_`, and before any Db lock; a RowKeeper's lock comes after `open_dbs_` and before its
// Db's; `problem_mutex_` is held by itself alone.
//
// Each capture directory has one RowKeeper, made at its first use, which takes back what the last
// quit kept for it in the login's runtime folder and holds what the recorders record while the
// store cannot take it, opened or not.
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
#include "storage/row_keeper.h"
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
  // The login's runtime folder, where a quit keeps the rows still held for the next start
  // (RowKeeper); empty: nowhere, they are lost.
  std::filesystem::path held_rows_dir;
};

// Why the current capture's store cannot take what is recorded, as the tray and the interface say
// it: it cannot be opened, or its writes fail. What is recorded meanwhile is held in memory
// (RowKeeper) until it can.
struct StorageProblem {
  HoldCause cause = HoldCause::unavailable;
  // With no_room, where the file system tells it: the bytes to free before the store takes it.
  std::optional<std::uint64_t> room_needed;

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
  // The capture the recorders write to: try_current's, or, while its store cannot be opened, the
  // same capture without its store (no db), whose keeper holds what is recorded until it opens.
  util::Result<std::optional<Capture>> try_recording();

  // What kept the last opening of the current capture's store from succeeding, or else why its open
  // store's writes fail while rows are held; none when neither, or when there is nothing to record.
  // Any thread, even while a store is being opened.
  std::optional<StorageProblem> problem() const;

  // At a quit: each capture's held rows are written once more, and what is left is kept in the
  // runtime folder for the next start. Once, from the end's first step; logged.
  void keep_held_for_next_start();
  // Whether a quit keeps held rows for the next start (a runtime folder is known).
  bool keeps_held_rows() const { return !options_.held_rows_dir.empty(); }
  // What the last quit could not keep of the captures opened so far (their rows are taken back as
  // each capture is first asked for); none when all was kept.
  std::optional<LostRows> lost_at_last_quit() const;

  // Writes "retention-days" of the capture's directory unless it already holds `days`.
  util::Status remember_retention(const Capture& capture, std::uint64_t days);

  // Deletes screenshots past the retention of each capture directory on disk (its
  // "retention-days", else its cached managed policy, else `default_days`). Problems are logged.
  void prune_screenshots(std::uint64_t default_days);

 private:
  struct Failure {
    util::Clock::Monotonic at{};
    std::chrono::milliseconds pause{kRetryAfter};
    HoldCause cause = HoldCause::unavailable;
    std::optional<std::uint64_t> room_wanted;  // for lack of room: the free space an opening asks for
    bool had_room = false;                     // whether the file system had it after the failure
  };
  using Entry = std::variant<Db::Handle, Failure>;

  // Under open_dbs_ (`lock`): the open store of `dir`, opening it when no recent failure forbids it
  // and once the retention pass has given the directory back.
  util::Result<std::optional<Capture>> resolve(bool recording);
  util::Result<Db::Handle> open_locked(std::unique_lock<std::mutex>& lock, const std::filesystem::path& dir);
  util::Result<Db::Handle> open_fresh(const std::filesystem::path& dir, const Failure* last);
  // Under open_dbs_: the keeper of `dir`, made (taking back what the last quit kept) on first use.
  std::shared_ptr<RowKeeper> keeper_locked(const std::filesystem::path& dir);
  // Whether the pause after `failure` is over, or the room it lacked is there now (`free`).
  bool may_retry(const Failure& failure, std::optional<std::uint64_t> free) const;
  // `keeper`: the current capture's (in `dir`), whose held rows tell a problem once its store is open.
  void set_problem(std::optional<StorageProblem> problem, std::shared_ptr<RowKeeper> keeper = nullptr,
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
  std::map<std::filesystem::path, Entry> open_dbs_;                      // guarded by open_dbs_mutex_
  std::map<std::filesystem::path, std::shared_ptr<RowKeeper>> keepers_;  // guarded by open_dbs_mutex_
  std::set<std::filesystem::path> in_retention_;                         // guarded by open_dbs_mutex_
  std::condition_variable given_back_;                                   // with open_dbs_mutex_
  std::mutex retention_lock_;
  mutable std::mutex problem_mutex_;
  std::optional<StorageProblem> problem_;      // guarded by problem_mutex_
  std::shared_ptr<RowKeeper> current_keeper_;  // guarded by problem_mutex_, while its store is open
  std::filesystem::path current_dir_;          // guarded by problem_mutex_
  std::optional<LostRows> lost_at_last_quit_;  // guarded by problem_mutex_
};

}  // namespace storage
