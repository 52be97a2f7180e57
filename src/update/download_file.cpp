#include "update/download_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace update {
namespace {

util::Error system_error(std::string_view step) {
  return util::err(fmt::format("cannot {} the downloaded release: {}", step, std::strerror(errno)));
}

}  // namespace

util::Result<DownloadFile> DownloadFile::create(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec || ::chmod(dir.c_str(), 0700) != 0) {
    return util::err(fmt::format("cannot create the download folder {}: {}", dir.string(),
                                 ec ? ec.message() : std::strerror(errno)));
  }
  std::string name = (dir / "release-XXXXXX").string();
  util::UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));  // mode 0600
  if (!fd.valid()) return system_error("create");
  return DownloadFile(name, std::move(fd));
}

DownloadFile::DownloadFile(DownloadFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)) {}

DownloadFile::~DownloadFile() {
  fd_.reset();
  if (!path_.empty()) ::unlink(path_.c_str());
}

util::Status DownloadFile::write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_error("write");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

util::Status DownloadFile::finish() {
  if (::fsync(fd_.get()) != 0) return system_error("flush");
  return {};
}

}  // namespace update
