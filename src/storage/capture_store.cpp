#include "storage/capture_store.h"

#include <system_error>

#include "obs/log.h"
#include "storage/capture_paths.h"

namespace storage {

CaptureStore::CaptureStore(const std::filesystem::path& app_data_dir, std::shared_ptr<auth::AuthState> auth,
                           CaptureStoreOptions options)
    : root_(app_data_dir / "captures"), auth_(std::move(auth)), options_(std::move(options)) {}

util::Result<std::optional<Capture>> CaptureStore::try_current() {
  const auto identity = auth_->capture_identity();
  CaptureLocation location;
  if (identity.personal) {
    location = personal_location(root_);
  } else if (!identity.identity) {
    return std::optional<Capture>();
  } else {
    auto resolved = workspace_location(root_, *identity.identity);
    if (!resolved) return std::move(resolved).take_error();
    location = std::move(resolved).value();
  }

  auto db = [&] {
    std::lock_guard lock(open_dbs_mutex_);
    return open_locked(location.directory);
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

util::Result<Db::Handle> CaptureStore::open_locked(const std::filesystem::path& dir) {
  const auto& clock = *options_.clock;
  if (auto found = open_dbs_.find(dir); found != open_dbs_.end()) {
    if (auto* db = std::get_if<Db::Handle>(&found->second)) return *db;
    if (clock.now_monotonic() - std::get<FailedAt>(found->second) < kRetryAfter)
      return util::err(kCaptureStorageUnavailable);
  }

  std::string failure;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) {
    failure = "could not create " + dir.string() + ": " + error.message();
  } else {
    auto path = dir / "data.db";
    auto opened = options_.open_db ? options_.open_db(path) : Db::open_or_recover(path);
    if (opened) {
      open_dbs_.insert_or_assign(dir, *opened);
      return *opened;
    }
    failure = opened.error().text();
  }
  obs::log(obs::Level::warning, "storage", "capture storage is unavailable: " + failure);
  open_dbs_.insert_or_assign(dir, clock.now_monotonic());
  return util::err(kCaptureStorageUnavailable);
}

Db::Handle CaptureStore::cached(const std::filesystem::path& dir) {
  std::lock_guard lock(open_dbs_mutex_);
  return cached_locked(dir);
}

Db::Handle CaptureStore::cached_locked(const std::filesystem::path& dir) const {
  auto found = open_dbs_.find(dir);
  if (found == open_dbs_.end()) return nullptr;
  auto* db = std::get_if<Db::Handle>(&found->second);
  return db ? *db : nullptr;
}

}  // namespace storage
