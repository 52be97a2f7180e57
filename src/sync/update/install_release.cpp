#include "sync/update/install_release.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "util/atomic_file.h"
#include "util/unique_fd.h"

namespace update {
namespace {

constexpr auto kSystemManaged =
    "this installation is managed by the system: its folder is not writable, so install the update "
    "with the system's package manager";

util::Error step_error(std::string_view step) {
  return util::err(fmt::format("cannot install the update: {}: {}", step, std::strerror(errno)));
}

// The temporary copy beside the target; removed unless it was renamed into place.
class TempCopy {
 public:
  explicit TempCopy(std::string path) : path_(std::move(path)) {}
  ~TempCopy() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;
  const std::string& path() const { return path_; }
  void placed() { path_.clear(); }

 private:
  std::string path_;
};

util::Status copy_all(int from, int to) {
  struct stat info {};
  if (::fstat(from, &info) != 0) return step_error("read the download");
  off_t offset = 0;
  while (offset < info.st_size) {
    const ssize_t sent = ::sendfile(to, from, &offset, static_cast<std::size_t>(info.st_size - offset));
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return step_error("copy the release");
  }
  return {};
}

}  // namespace

util::Status install_release(const std::filesystem::path& release, const std::filesystem::path& target) {
  const auto dir = target.parent_path();
  if (::access(dir.c_str(), W_OK) != 0) return util::err(kSystemManaged);
  util::UniqueFd source(::open(release.c_str(), O_RDONLY | O_CLOEXEC));
  if (!source.valid()) return step_error("open the download");

  std::string temp_name = (dir / ("." + target.filename().string() + ".update-XXXXXX")).string();
  util::UniqueFd temp_fd(::mkostemp(temp_name.data(), O_CLOEXEC));
  if (!temp_fd.valid())
    return errno == EACCES || errno == EROFS ? util::err(kSystemManaged) : step_error("create");
  TempCopy temp(temp_name);
  if (auto copied = copy_all(source.get(), temp_fd.get()); !copied) return copied;
  if (::fchmod(temp_fd.get(), 0755) != 0) return step_error("set the mode");
  if (::fsync(temp_fd.get()) != 0) return step_error("flush");
  if (::close(temp_fd.release()) != 0) return step_error("close");
  if (::rename(temp.path().c_str(), target.c_str()) != 0) return step_error("replace the program");
  temp.placed();
  return util::flush_directory(dir);
}

}  // namespace update
