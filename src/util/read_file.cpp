#include "util/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "util/unique_fd.h"

namespace util {
namespace {

Error cannot_read(const std::filesystem::path& path, int error_number) {
  return err("cannot read " + path.string() + ": " + std::strerror(error_number));
}

Error not_regular(const std::filesystem::path& path) {
  return err("cannot read " + path.string() + ": not a regular file");
}

// Reads until the end of the file or until `limit` bytes are in.
Result<std::string> read_up_to(const std::filesystem::path& path, std::size_t limit) {
  // Opening a FIFO or a device has effects of its own (a writer let go, a tape rewound): they are
  // refused before. O_NONBLOCK: one put in the file's place meanwhile does not make the open wait.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return cannot_read(path, errno);
  if (!S_ISREG(status.st_mode)) return not_regular(path);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd.valid()) return cannot_read(path, errno);
  if (::fstat(fd.get(), &status) != 0) return cannot_read(path, errno);
  if (!S_ISREG(status.st_mode)) return not_regular(path);
  std::string bytes;
  // Files of /proc tell a size of 0: the size is a hint only.
  bytes.resize(std::clamp<std::size_t>(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)) + 1,
                                       std::min<std::size_t>(limit, 4096), limit));
  std::size_t filled = 0;
  while (filled < limit) {
    if (filled == bytes.size()) bytes.resize(std::min(limit, bytes.size() * 2));
    const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return cannot_read(path, errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

Result<std::string> read_small_file(const std::filesystem::path& path, std::size_t max_bytes) {
  auto bytes = read_up_to(path, max_bytes + 1);
  if (bytes && bytes->size() > max_bytes)
    return err("cannot read " + path.string() + ": larger than " + std::to_string(max_bytes) + " bytes");
  return bytes;
}

Result<std::string> read_file_start(const std::filesystem::path& path, std::size_t bytes) {
  return read_up_to(path, bytes);
}

}  // namespace util
