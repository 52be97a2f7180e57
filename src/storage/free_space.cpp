#include "storage/free_space.h"

#include <sys/statvfs.h>

namespace storage {

std::optional<std::uint64_t> free_bytes(const std::filesystem::path& dir) {
  struct statvfs info {};
  if (::statvfs(dir.c_str(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

}  // namespace storage
