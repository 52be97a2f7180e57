#include "util/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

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

Result<AtomicFileWriter> AtomicFileWriter::open(const std::filesystem::path& target,
                                                const AtomicWriteOptions& options) {
  auto temp = options.temp_path.empty() ? std::filesystem::path(target.string() + ".tmp") : options.temp_path;
  if (holds_nul(target) || holds_nul(temp)) return err("invalid path: it holds a NUL byte");
  mode_t create_mode = options.mode.value_or(0644);
  const int create = options.exclusive ? O_CREAT | O_EXCL | O_NOFOLLOW : O_CREAT | O_TRUNC;
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | create | O_CLOEXEC, create_mode));
  if (!fd.valid()) return os_error("create", temp, errno);
  AtomicFileWriter writer(target, temp, options, std::move(fd));
  if (options.mode && ::fchmod(writer.fd_.get(), *options.mode) != 0)
    return writer.fail("chmod", errno).take_error();
  return writer;
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : target_(std::move(other.target_)),
      temp_(std::move(other.temp_)),
      options_(std::move(other.options_)),
      fd_(std::move(other.fd_)),
      temp_exists_(std::exchange(other.temp_exists_, false)),
      placed_(other.placed_) {}

AtomicFileWriter::~AtomicFileWriter() {
  fd_.reset();
  remove_temp();
}

void AtomicFileWriter::remove_temp() {
  if (std::exchange(temp_exists_, false)) ::unlink(temp_.c_str());
}

Status AtomicFileWriter::fail(std::string_view step, int error_number) {
  fd_.reset();
  remove_temp();
  return os_error(step, temp_, error_number);
}

Status AtomicFileWriter::append(std::string_view bytes) {
  if (!fd_.valid()) return err("write " + temp_.string() + ": the file is already closed");
  if (int error_number = write_all(fd_.get(), bytes)) return fail("write", error_number);
  return {};
}

Status AtomicFileWriter::finish() {
  if (!fd_.valid()) return err("write " + temp_.string() + ": the file is already closed");
  if (options_.flush_file && ::fsync(fd_.get()) != 0) return fail("flush", errno);
  if (::close(fd_.release()) != 0) return fail("close", errno);
  return {};
}

Status AtomicFileWriter::commit() {
  if (fd_.valid()) {
    if (auto finished = finish(); !finished) return finished;
  }
  if (!temp_exists_) return err("write " + temp_.string() + ": the file is already closed");
  if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    int error_number = errno;
    remove_temp();
    return os_error("rename", temp_, error_number);
  }
  temp_exists_ = false;
  if (options_.flush_directory) return flush_directory(target_.parent_path());
  return {};
}

Status AtomicFileWriter::commit_keeping_old() {
  if (fd_.valid()) {
    if (auto finished = finish(); !finished) return finished;
  }
  if (!temp_exists_) return err("write " + temp_.string() + ": the file is already closed");
  struct stat there {};
  if (::lstat(target_.c_str(), &there) != 0) {
    if (errno != ENOENT || ::rename(temp_.c_str(), target_.c_str()) != 0) return fail("rename", errno);
    temp_exists_ = false;
    placed_ = Placed::added;
    return {};
  }
  if (S_ISDIR(there.st_mode)) return fail("rename", EISDIR);
  if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
    placed_ = Placed::swapped;  // the old file now waits under the temporary name
    return {};
  }
  if (errno != EINVAL && errno != ENOSYS) return fail("rename", errno);
  if (auto renamed = commit(); !renamed) return renamed;
  placed_ = Placed::replaced;
  return {};
}

Status AtomicFileWriter::undo_commit() {
  switch (std::exchange(placed_, Placed::not_yet)) {
    case Placed::added:
      if (::unlink(target_.c_str()) != 0) return os_error("remove", target_, errno);
      return {};
    case Placed::swapped:
      if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) != 0)
        return os_error("put back", target_, errno);
      return {};
    case Placed::replaced:
      return err("put back " + target_.string() + ": the filesystem cannot keep the old file");
    case Placed::not_yet:
      break;
  }
  return {};
}

Status write_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                         const AtomicWriteOptions& options) {
  auto writer = AtomicFileWriter::open(target, options);
  if (!writer) return std::move(writer).take_error();
  if (auto written = writer->append(bytes); !written) return written;
  return writer->commit();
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
