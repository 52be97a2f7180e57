#include "util/app_paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace util {
namespace {

constexpr const char* kBundleIdentifier = "com.halvoric.vemtotracking";

std::filesystem::path home_dir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
  return "/";
}

}  // namespace

std::filesystem::path app_data_dir() {
  std::filesystem::path base;
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home && *data_home && data_home[0] == '/')
    base = data_home;
  else
    base = home_dir() / ".local" / "share";
  return base / kBundleIdentifier;
}

std::filesystem::path runtime_dir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (!runtime || runtime[0] != '/') return {};
  return std::filesystem::path(runtime) / kBundleIdentifier;
}

util::Status ensure_private_dir(const std::filesystem::path& dir) {
  std::error_code error;
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), error);
  if (error) return util::err("create directory " + dir.parent_path().string() + ": " + error.message());
  // Created private at once, so it is never readable by others even for a moment.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return util::err("create directory " + dir.string() + ": " + std::strerror(errno));
  if (!std::filesystem::is_directory(dir))
    return util::err("create directory " + dir.string() + ": not a directory");
  if (::chmod(dir.c_str(), 0700) != 0)
    return util::err("chmod " + dir.string() + ": " + std::strerror(errno));
  return {};
}

util::Result<std::filesystem::path> ensure_app_data_dir() {
  auto dir = app_data_dir();
  if (auto status = ensure_private_dir(dir); !status) return std::move(status).take_error();
  return dir;
}

}  // namespace util
