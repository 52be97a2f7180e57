#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "util/unique_fd.h"

namespace util {
namespace {

Error os_error(std::string_view step, const std::filesystem::path& path, int error_number) {
  return err(std::string(step) + " " + path.string() + ": " + std::strerror(error_number));
}

// Returns 0 or the errno of the failed write.
int write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The system would read the name only up to the NUL and write to the file named before it.
bool holds_nul(const std::filesystem::path& path) {
  return path.native().find('\0') != std::string::npos;
}

}  // namespace

Status flush_directory(const std::filesystem::path& dir) {
  UniqueFd fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid() || ::fsync(fd.get()) != 0) return os_error("flush directory", dir, errno);
  return {};
}

Status write_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                         const AtomicWriteOptions& options) {
  auto temp = options.temp_path.empty() ? std::filesystem::path(target.string() + ".tmp") : options.temp_path;
  if (holds_nul(target) || holds_nul(temp)) return err("invalid path: it holds a NUL byte");
  mode_t create_mode = options.mode.value_or(0644);
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, create_mode));
  if (!fd.valid()) return os_error("create", temp, errno);

  auto fail = [&](std::string_view step, int error_number) -> Status {
    fd.reset();
    ::unlink(temp.c_str());
    return os_error(step, temp, error_number);
  };
  if (options.mode && ::fchmod(fd.get(), *options.mode) != 0) return fail("chmod", errno);
  if (int error_number = write_all(fd.get(), bytes)) return fail("write", error_number);
  if (options.flush_file && ::fsync(fd.get()) != 0) return fail("flush", errno);
  if (::close(fd.release()) != 0) return fail("close", errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail("rename", errno);
  if (options.flush_directory) return flush_directory(target.parent_path());
  return {};
}

Result<std::string> read_file(const std::filesystem::path& path, int* error_number) {
  auto failed = [&](std::string_view step) {
    if (error_number) *error_number = errno;
    return os_error(step, path, errno);
  };
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return failed("open");
  std::string out;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed("read");
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace util
