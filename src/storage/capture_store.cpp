#include "storage/capture_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <system_error>

#include "obs/log.h"
#include "storage/capture_paths.h"
#include "storage/free_space.h"

namespace storage {

namespace {

// What is left to free of `wanted`; all of it when the free space cannot be told or is there
// already (the opening failed for lack of room all the same).
StorageProblem room_problem(std::uint64_t wanted, std::optional<std::uint64_t> free) {
  return {.no_room = true, .room_needed = free && *free < wanted ? wanted - *free : wanted};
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

  auto db = [&] {
    std::unique_lock lock(open_dbs_mutex_);
    return open_locked(lock, location.directory);
  }();
  // The identity may have moved while the store was being opened; the store stays cached.
  if (auth_->epoch() != identity.epoch) return std::optional<Capture>();
  if (!db) return std::move(db).take_error();
  return std::optional<Capture>(Capture{.screenshots_dir = location.directory / "screenshots",
                                        .business_id = std::move(location.business_id),
                                        .user_id = std::move(location.user_id),
                                        .db = std::move(db).value(),
                                        .epoch = identity.epoch,
                                        .changed_at = identity.changed_at,
                                        .non_family_workspace = identity.non_family_workspace});
}

util::Result<Db::Handle> CaptureStore::open_locked(std::unique_lock<std::mutex>& lock,
                                                   const std::filesystem::path& dir) {
  given_back_.wait(lock, [&] { return !in_retention_.contains(dir); });
  const Failure* last = nullptr;
  if (auto found = open_dbs_.find(dir); found != open_dbs_.end()) {
    if (auto* db = std::get_if<Db::Handle>(&found->second)) {
      set_problem(std::nullopt, *db, dir);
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
  } else {
    auto path = dir / "data.db";
    auto opened = options_.open_db ? options_.open_db(path) : Db::open_or_recover(path);
    if (opened) {
      open_dbs_.insert_or_assign(dir, *opened);
      set_problem(std::nullopt, *opened, dir);
      return *opened;
    }
    failure_text = opened.error().text();
    if (opened.error().is_sqlite(SQLITE_FULL)) {
      const bool again = last && last->room_wanted;
      failure.pause =
          again ? std::min<std::chrono::milliseconds>(last->pause * 2, kLongestPause) : kRetryAfter;
      failure.room_wanted = room_to_open(path);
    }
  }
  obs::log(obs::Level::warning, "storage", "capture storage is unavailable: " + failure_text);
  const auto free = free_bytes(dir);
  StorageProblem problem;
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

void CaptureStore::set_problem(std::optional<StorageProblem> problem, const Db::Handle& current,
                               const std::filesystem::path& dir) {
  std::lock_guard lock(problem_mutex_);
  problem_ = problem;
  current_db_ = current;
  current_dir_ = dir;
}

std::optional<StorageProblem> CaptureStore::problem() const {
  std::lock_guard lock(problem_mutex_);
  if (problem_) return problem_;
  const auto db = current_db_.lock();
  const auto held = db ? db->held() : Db::HeldCount{};
  if (held.rows == 0) return std::nullopt;
  auto problem = room_problem(room_to_write(held.bytes), free_bytes(current_dir_));
  problem.held = true;
  return problem;
}

Db::Handle CaptureStore::cached_locked(const std::filesystem::path& dir) const {
  auto found = open_dbs_.find(dir);
  if (found == open_dbs_.end()) return nullptr;
  auto* db = std::get_if<Db::Handle>(&found->second);
  return db ? *db : nullptr;
}

}  // namespace storage
