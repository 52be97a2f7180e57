#pragma once
// One process per user profile: an exclusive flock on a file beside the app data directory.
#include <filesystem>
#include <optional>

#include "util/result.h"
#include "util/unique_fd.h"

namespace platform {

// Holds the lock while alive; the lock file itself is never deleted.
class ProfileLock {
 public:
  explicit ProfileLock(util::UniqueFd fd) : fd_(std::move(fd)) {}
  ProfileLock(ProfileLock&&) = default;
  ProfileLock& operator=(ProfileLock&&) = default;
  ~ProfileLock() { release(); }

  // Drops the lock now (before an exec, say); safe to call twice.
  void release();

 private:
  util::UniqueFd fd_;
};

// "<parent>/<name>.profile.lock" for the app data directory "<parent>/<name>".
std::filesystem::path profile_lock_path(const std::filesystem::path& app_data_dir);

// The held lock; nullopt when another open file holds it; or an error text.
util::Result<std::optional<ProfileLock>> acquire_profile_lock(const std::filesystem::path& app_data_dir);

}  // namespace platform
