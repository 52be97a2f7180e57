#include "platform/desktop_entries/desktop_entry_keeper.h"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "obs/log.h"
#include "platform/desktop_entries/folder_watch.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Changes closer together than this are taken into one new table, for at most kMaxSettle.
constexpr std::chrono::milliseconds kSettle{50};
constexpr std::chrono::seconds kMaxSettle{1};

class Keeper {
 public:
  explicit Keeper(DesktopEntryIndex& index) : index_(index), watched_(index.folders().size(), false) {}

  bool monitored() const { return watch_.ready(); }

  void read_all() {
    watch_.forget_all();
    index_.clear();
    for (std::size_t folder = 0; folder < watched_.size(); ++folder) read_folder(folder);
  }

  // True when the index changed.
  bool apply(const FolderChange& change) {
    switch (change.kind) {
      case FolderChange::Kind::file:
        if (change.relative.extension() != ".desktop") return false;
        index_.read_file(change.folder, change.relative);
        return true;
      case FolderChange::Kind::tree_added:
        index_.read_tree(change.folder, change.relative, watcher(change.folder));
        return true;
      case FolderChange::Kind::tree_gone:
        watch_.forget(change.folder, change.relative);
        index_.forget_tree(change.folder, change.relative);
        if (change.relative.empty()) watched_[change.folder] = false;
        return true;
      case FolderChange::Kind::everything:
        read_all();
        return true;
    }
    return false;
  }

  // Folders that were missing (or could not be watched) and are there now are read; without a
  // monitor, every folder.
  bool look_again() {
    if (!monitored()) {
      read_all();
      return true;
    }
    bool changed = false;
    for (std::size_t folder = 0; folder < watched_.size(); ++folder) {
      std::error_code error;
      if (watched_[folder] || !fs::is_directory(index_.folders()[folder], error)) continue;
      index_.forget_tree(folder, {});
      read_folder(folder);
      changed = true;
    }
    return changed;
  }

  bool apply_all(const std::vector<FolderChange>& changes) {
    bool changed = false;
    for (const FolderChange& change : changes) changed = apply(change) || changed;
    return changed;
  }

  std::vector<FolderChange> wait(std::chrono::milliseconds timeout, int wake_fd) {
    return watch_.wait(timeout, wake_fd);
  }

 private:
  std::function<void(const fs::path&)> watcher(std::size_t folder) {
    return [this, folder](const fs::path& relative) {
      const bool watching = watch_.watch(folder, index_.folders()[folder], relative);
      if (relative.empty()) watched_[folder] = watching;
      if (!watching && !std::exchange(unwatched_logged_, true))
        obs::log(obs::Level::warning, "tracker",
                 fmt::format("cannot watch {}: its desktop entries are read again from time to time",
                             (index_.folders()[folder] / relative).string()));
    };
  }

  void read_folder(std::size_t folder) { index_.read_tree(folder, {}, watcher(folder)); }

  DesktopEntryIndex& index_;
  FolderWatch watch_;
  std::vector<bool> watched_;  // each folder's own watch is on
  bool unwatched_logged_ = false;
};

}  // namespace

void keep_desktop_entry_index(DesktopEntryIndex& index, std::chrono::milliseconds recheck, int wake_fd,
                              const std::stop_token& stop, const PublishLookup& publish) {
  Keeper keeper(index);
  if (!keeper.monitored())
    obs::log(obs::Level::warning, "tracker",
             fmt::format("no file monitor (inotify): desktop entries are read again every {} s",
                         std::chrono::duration_cast<std::chrono::seconds>(recheck).count()));
  keeper.read_all();
  auto lookup = index.lookup();
  obs::log(obs::Level::info, "tracker",
           fmt::format("desktop entries read: {} applications in {} folders", lookup->by_id.size(),
                       index.folders().size()));
  publish(std::move(lookup));
  auto next_look = std::chrono::steady_clock::now() + recheck;
  while (!stop.stop_requested()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(next_look - std::chrono::steady_clock::now());
    bool changed = keeper.apply_all(keeper.wait(std::max(left, std::chrono::milliseconds(0)), wake_fd));
    // An install writes many entries at once: the table is built once they stop coming.
    const auto settled_by = std::chrono::steady_clock::now() + kMaxSettle;
    while (changed && !stop.stop_requested() && std::chrono::steady_clock::now() < settled_by)
      if (!keeper.apply_all(keeper.wait(kSettle, wake_fd))) break;
    if (stop.stop_requested()) break;
    if (std::chrono::steady_clock::now() >= next_look) {
      changed = keeper.look_again() || changed;
      next_look = std::chrono::steady_clock::now() + recheck;
    }
    if (changed) publish(index.lookup());
  }
}

}  // namespace platform
