#include "storage/capture_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "obs/log.h"
#include "storage/capture_paths.h"
#include "storage/free_space.h"
#include "storage/held_rows_file.h"

namespace storage {

namespace {

// What is left to free of `wanted`; all of it when the free space cannot be told or is there
// already (the opening failed for lack of room all the same).
StorageProblem room_problem(std::uint64_t wanted, std::optional<std::uint64_t> free) {
  return {.cause = HoldCause::no_room, .room_needed = free && *free < wanted ? wanted - *free : wanted};
}

// A folder that could not be made, in the words the person is told.
HoldCause cause_of(const std::error_code& error) {
  if (error.value() == ENOSPC) return HoldCause::no_room;
  if (error.value() == EDQUOT) return HoldCause::quota;
  if (error.value() == EIO) return HoldCause::disk_error;
  return HoldCause::unavailable;
}

// What writing `held` bytes of rows may take: each row's pages in the write-ahead log and in its
// indexes, with room for the next writes of the recorders.
std::uint64_t room_to_write(std::size_t held) {
  constexpr std::uint64_t kNextWrites = 4u << 20;
  return kNextWrites + 4 * static_cast<std::uint64_t>(held);
}

}  // namespace

CaptureStore::CaptureStore(const std::filesystem::path& app_data_dir, std::shared_ptr<auth::AuthState> auth,
                           CaptureStoreOptions options)
    : root_(app_data_dir / "captures"), auth_(std::move(auth)), options_(std::move(options)) {}

util::Result<std::optional<Capture>> CaptureStore::try_current() {
  return resolve(false);
}

util::Result<std::optional<Capture>> CaptureStore::try_recording() {
  return resolve(true);
}

util::Result<std::optional<Capture>> CaptureStore::resolve(bool recording) {
  const auto identity = auth_->capture_identity();
  CaptureLocation location;
  if (identity.personal) {
    location = personal_location(root_);
  } else if (!identity.identity) {
    set_problem(std::nullopt);
    return std::optional<Capture>();
  } else {
    auto resolved = workspace_location(root_, *identity.identity);
    if (!resolved) return std::move(resolved).take_error();
    location = std::move(resolved).value();
  }

  std::shared_ptr<RowKeeper> keeper;
  auto db = [&] {
    std::unique_lock lock(open_dbs_mutex_);
    keeper = keeper_locked(location.directory);
    return open_locked(lock, location.directory);
  }();
  // The identity may have moved while the store was being opened; the store stays cached.
  if (auth_->epoch() != identity.epoch) return std::optional<Capture>();
  if (!db && !recording) return std::move(db).take_error();
  return std::optional<Capture>(Capture{.screenshots_dir = location.directory / "screenshots",
                                        .business_id = std::move(location.business_id),
                                        .user_id = std::move(location.user_id),
                                        .db = db ? std::move(db).value() : nullptr,
                                        .keeper = std::move(keeper),
                                        .epoch = identity.epoch,
                                        .changed_at = identity.changed_at,
                                        .non_family_workspace = identity.non_family_workspace});
}

std::shared_ptr<RowKeeper> CaptureStore::keeper_locked(const std::filesystem::path& dir) {
  auto& keeper = keepers_[dir];
  if (keeper) return keeper;
  const auto& folder = options_.held_rows_dir;
  keeper = std::make_shared<RowKeeper>(folder.empty() ? folder : held_rows_file_path(folder, dir));
  if (auto lost = keeper->take_back()) {
    std::lock_guard problem(problem_mutex_);
    if (!lost_at_last_quit_) lost_at_last_quit_.emplace();
    lost_at_last_quit_->add(*lost);
  }
  return keeper;
}

util::Result<Db::Handle> CaptureStore::open_locked(std::unique_lock<std::mutex>& lock,
                                                   const std::filesystem::path& dir) {
  given_back_.wait(lock, [&] { return !in_retention_.contains(dir); });
  const Failure* last = nullptr;
  if (auto found = open_dbs_.find(dir); found != open_dbs_.end()) {
    if (auto* db = std::get_if<Db::Handle>(&found->second)) {
      set_problem(std::nullopt, keepers_.at(dir), dir);
      return *db;
    }
    last = &std::get<Failure>(found->second);
    const auto free = last->room_wanted ? free_bytes(dir) : std::nullopt;
    if (!may_retry(*last, free)) {
      // The room still to free, as the person frees it.
      if (last->room_wanted && !last->had_room) set_problem(room_problem(*last->room_wanted, free));
      return util::err(kCaptureStorageUnavailable);
    }
  }
  return open_fresh(dir, last);
}

util::Result<Db::Handle> CaptureStore::open_fresh(const std::filesystem::path& dir, const Failure* last) {
  std::string failure_text;
  Failure failure{.at = options_.clock->now_monotonic()};
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    failure_text = "could not create " + dir.string() + ": " + error.message();
    failure.cause = cause_of(error);
  } else {
    auto path = dir / "data.db";
    auto opened = options_.open_db ? options_.open_db(path) : Db::open_or_recover(path);
    if (opened) {
      open_dbs_.insert_or_assign(dir, *opened);
      keepers_.at(dir)->attach(*opened);
      set_problem(std::nullopt, keepers_.at(dir), dir);
      return *opened;
    }
    failure_text = opened.error().text();
    failure.cause = hold_cause(opened.error());
    if (failure.cause == HoldCause::no_room) {
      const bool again = last && last->room_wanted;
      failure.pause =
          again ? std::min<std::chrono::milliseconds>(last->pause * 2, kLongestPause) : kRetryAfter;
      failure.room_wanted = room_to_open(path);
    }
  }
  obs::log(obs::Level::warning, "storage", "capture storage is unavailable: " + failure_text);
  const auto free = free_bytes(dir);
  StorageProblem problem{.cause = failure.cause};
  if (failure.room_wanted) {
    failure.had_room = free && *free >= *failure.room_wanted;
    problem = room_problem(*failure.room_wanted, free);
  }
  open_dbs_.insert_or_assign(dir, failure);
  set_problem(problem);
  return util::err(kCaptureStorageUnavailable);
}

bool CaptureStore::may_retry(const Failure& failure, std::optional<std::uint64_t> free) const {
  if (options_.clock->now_monotonic() - failure.at >= failure.pause) return true;
  return failure.room_wanted && !failure.had_room && free && *free >= *failure.room_wanted;
}

void CaptureStore::set_problem(std::optional<StorageProblem> problem, std::shared_ptr<RowKeeper> keeper,
                               const std::filesystem::path& dir) {
  std::lock_guard lock(problem_mutex_);
  problem_ = problem;
  current_keeper_ = std::move(keeper);
  current_dir_ = dir;
}

std::optional<StorageProblem> CaptureStore::problem() const {
  std::lock_guard lock(problem_mutex_);
  if (problem_ || !current_keeper_) return problem_;
  const auto held = current_keeper_->held();
  const auto failure = current_keeper_->failure();
  if (held.rows == 0 || !failure) return std::nullopt;
  if (*failure != HoldCause::no_room) return StorageProblem{.cause = *failure};
  return room_problem(room_to_write(held.bytes), free_bytes(current_dir_));
}

void CaptureStore::keep_held_for_next_start() {
  std::vector<std::shared_ptr<RowKeeper>> keepers;
  {
    std::lock_guard lock(open_dbs_mutex_);
    for (const auto& [dir, keeper] : keepers_) keepers.push_back(keeper);
  }
  for (const auto& keeper : keepers) (void)keeper->keep_for_next_start();
}

std::optional<LostRows> CaptureStore::lost_at_last_quit() const {
  std::lock_guard lock(problem_mutex_);
  return lost_at_last_quit_;
}

Db::Handle CaptureStore::cached_locked(const std::filesystem::path& dir) const {
  auto found = open_dbs_.find(dir);
  if (found == open_dbs_.end()) return nullptr;
  auto* db = std::get_if<Db::Handle>(&found->second);
  return db ? *db : nullptr;
}

}  // namespace storage
