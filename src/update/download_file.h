#pragma once
// A private file (0600, in a 0700 folder) that a release streams into. It owns its path and stays
// open: the file is removed when the object goes, so a failed or abandoned download leaves nothing
// behind, and the bytes are read back through the same descriptor, never by the path again.
#include <filesystem>
#include <string_view>

#include "util/result.h"
#include "util/unique_fd.h"

namespace update {

class DownloadFile {
 public:
  // A new file with a unique name in `dir`, which is created private when missing.
  static util::Result<DownloadFile> create(const std::filesystem::path& dir);

  DownloadFile(DownloadFile&& other) noexcept;
  DownloadFile& operator=(DownloadFile&&) = delete;
  DownloadFile(const DownloadFile&) = delete;
  ~DownloadFile();

  util::Status write(std::string_view bytes);
  // Flushes the bytes to the disk.
  util::Status finish();
  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_.get(); }

 private:
  DownloadFile(std::filesystem::path path, util::UniqueFd fd) : path_(std::move(path)), fd_(std::move(fd)) {}

  std::filesystem::path path_;  // empty once moved from
  util::UniqueFd fd_;
};

}  // namespace update
