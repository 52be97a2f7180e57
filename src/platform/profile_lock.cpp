#include "platform/profile_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

void ProfileLock::release() {
  if (fd_.valid()) ::flock(fd_.get(), LOCK_UN);
  fd_.reset();
}

std::filesystem::path profile_lock_path(const std::filesystem::path& app_data_dir) {
  auto dir = app_data_dir.lexically_normal();
  if (!dir.has_filename()) dir = dir.parent_path();
  return dir.parent_path() / (dir.filename().string() + ".profile.lock");
}

util::Result<std::optional<ProfileLock>> acquire_profile_lock(const std::filesystem::path& app_data_dir) {
  auto dir = app_data_dir.lexically_normal();
  if (!dir.has_filename()) dir = dir.parent_path();
  if (dir.filename().empty() || dir.parent_path().empty()) return util::err("invalid input");
  auto path = profile_lock_path(app_data_dir);

  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) return util::err("cannot open the Vemto profile lock: " + error.message());
  // Close-on-exec, so a restarted process image never inherits the lock.
  util::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  if (!fd.valid())
    return util::err(std::string("cannot open the Vemto profile lock: ") + std::strerror(errno));
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::optional<ProfileLock>{};
    return util::err(std::string("cannot lock the Vemto profile: ") + std::strerror(errno));
  }
  return std::optional<ProfileLock>(ProfileLock(std::move(fd)));
}

}  // namespace platform
