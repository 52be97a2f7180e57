#pragma once
// A small tmpfs of the test's own over a fresh folder, or over `over` (a mount namespace of this
// process, so nothing outside sees it), and a filler file that leaves it full. Needs the privilege
// to mount, before the process starts a thread: `mounted()` says whether it was had.
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"

namespace support {

class SmallDisk {
 public:
  explicit SmallDisk(const std::string& size = "8m",
                     std::optional<std::filesystem::path> over = std::nullopt);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& why_not() const { return why_not_; }
  const std::filesystem::path& path() const { return path_; }

  // Writes the filler until the file system refuses more.
  void fill();
  // Removes the filler.
  void make_room();

 private:
  TempDir dir_;
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_not_;
};

}  // namespace support
