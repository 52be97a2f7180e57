#pragma once
// What changed under a few folders and their subfolders, told by the kernel (inotify): a file
// written, added, renamed or removed, a subfolder added or gone. Linux only.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "util/unique_fd.h"

namespace platform {

struct FolderChange {
  enum class Kind {
    file,        // written, added, renamed or removed: read it again
    tree_added,  // a subfolder came: read it whole
    tree_gone,   // a subfolder, or the watched folder itself ("" then), went
    everything,  // the kernel lost changes: read every folder again
  };
  Kind kind;
  std::size_t folder;
  std::filesystem::path relative;
};

class FolderWatch {
 public:
  FolderWatch();  // `ready()` is false when the kernel gives no watch (e.g. at its instance limit)
  bool ready() const { return fd_.valid(); }

  // Watches `relative` inside `root`, the folder numbered `folder`; false when it cannot.
  bool watch(std::size_t folder, const std::filesystem::path& root, const std::filesystem::path& relative);
  // Stops watching `relative` and everything under it.
  void forget(std::size_t folder, const std::filesystem::path& relative);
  void forget_all();

  // Waits up to `timeout` for changes, or for `wake_fd` to become readable; the changes as they
  // came (none at the timeout or the wake).
  std::vector<FolderChange> wait(std::chrono::milliseconds timeout, int wake_fd);

 private:
  std::vector<FolderChange> take_events();

  util::UniqueFd fd_;
  std::unordered_map<int, std::pair<std::size_t, std::filesystem::path>> watched_;  // by watch descriptor
};

}  // namespace platform
