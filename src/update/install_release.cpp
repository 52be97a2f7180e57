#include "update/install_release.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

util::Status write_all(int to, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(to, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return step_error("copy the release");
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// Copies the whole release and checks its signature over exactly the bytes copied, so what is
// put in place is what was verified even if the download changed since.
util::Status copy_verified(int from, int to, ReleaseVerifier& verifier) {
  std::vector<char> buffer(256 * 1024);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(from, buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return step_error("read the download");
    if (got == 0) break;
    const std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
    if (auto written = write_all(to, bytes); !written) return written;
    verifier.update(bytes);
    offset += got;
  }
  if (!verifier.finish(to)) return util::err(kReleaseChanged);
  return {};
}

}  // namespace

util::Status install_release(int release, const std::filesystem::path& target, ReleaseVerifier& verifier) {
  const auto dir = target.parent_path();
  if (::access(dir.c_str(), W_OK) != 0) return util::err(kSystemManaged);

  std::string temp_name = (dir / ("." + target.filename().string() + ".update-XXXXXX")).string();
  util::UniqueFd temp_fd(::mkostemp(temp_name.data(), O_CLOEXEC));
  if (!temp_fd.valid())
    return errno == EACCES || errno == EROFS ? util::err(kSystemManaged) : step_error("create");
  TempCopy temp(temp_name);
  if (auto copied = copy_verified(release, temp_fd.get(), verifier); !copied) return copied;
  if (::fchmod(temp_fd.get(), 0755) != 0) return step_error("set the mode");
  if (::fsync(temp_fd.get()) != 0) return step_error("flush");
  if (::close(temp_fd.release()) != 0) return step_error("close");
  if (::rename(temp.path().c_str(), target.c_str()) != 0) return step_error("replace the program");
  temp.placed();
  return util::flush_directory(dir);
}

}  // namespace update
