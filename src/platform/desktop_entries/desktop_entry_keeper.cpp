#include "platform/desktop_entries/desktop_entry_keeper.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "obs/log.h"
#include "platform/desktop_entries/folder_watch.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Changes closer together than this are taken into one new table, for at most kMaxSettle.
constexpr std::chrono::milliseconds kSettle{50};
constexpr std::chrono::seconds kMaxSettle{1};

// Where a folder's path leads now, through every link; empty when nowhere.
fs::path resolve(const fs::path& folder) {
  std::error_code error;
  fs::path target = fs::canonical(folder, error);
  return error ? fs::path() : target;
}

class Keeper {
 public:
  explicit Keeper(DesktopEntryIndex& index)
      : index_(index), targets_(index.folders().size()), watched_(index.folders().size(), false) {}

  bool monitored() const { return watch_.ready(); }

  void read_all() {
    watch_.forget_all();
    for (std::size_t folder = 0; folder < watched_.size(); ++folder) {
      targets_[folder] = resolve(index_.folders()[folder]);
      read_folder(folder);
    }
  }

  void apply(const FolderChange& change) {
    switch (change.kind) {
      case FolderChange::Kind::file:
        if (change.relative.extension() == ".desktop") index_.read_file(change.folder, change.relative);
        return;
      case FolderChange::Kind::tree_added:
        index_.read_tree(change.folder, change.relative, watcher(change.folder));
        return;
      case FolderChange::Kind::tree_gone:
        watch_.forget(change.folder, change.relative);
        index_.forget_tree(change.folder, change.relative);
        if (change.relative.empty()) watched_[change.folder] = false;
        return;
      case FolderChange::Kind::everything:
        read_all();
        return;
    }
  }

  // A folder whose path leads elsewhere now (a link re-pointed, as profile switches do), or that
  // was missing or unwatched and is there now, is read; without a monitor, every folder.
  void look_again() {
    if (!monitored()) return read_all();
    for (std::size_t folder = 0; folder < watched_.size(); ++folder) {
      fs::path target = resolve(index_.folders()[folder]);
      const bool moved = target != targets_[folder];
      if (!moved && (watched_[folder] || target.empty())) continue;
      if (moved && !target.empty() && !targets_[folder].empty())
        obs::log(obs::Level::info, "tracker",
                 fmt::format("desktop entries of {} are read from {} now, not {}",
                             index_.folders()[folder].string(), target.string(), targets_[folder].string()));
      targets_[folder] = std::move(target);
      watch_.forget(folder, {});
      read_folder(folder);
    }
  }

  void wait_and_apply(std::chrono::milliseconds timeout, int wake_fd, bool& any) {
    const auto changes = watch_.wait(timeout, wake_fd);
    for (const FolderChange& change : changes) apply(change);
    any = !changes.empty();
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

  void read_folder(std::size_t folder) {
    watched_[folder] = false;
    index_.read_tree(folder, {}, watcher(folder));
  }

  DesktopEntryIndex& index_;
  FolderWatch watch_;
  std::vector<fs::path> targets_;  // where each folder's path led at its last reading
  std::vector<bool> watched_;      // each folder's own watch is on
  bool unwatched_logged_ = false;
};

void drain(int eventfd) {
  std::uint64_t count = 0;
  while (::read(eventfd, &count, sizeof count) > 0) {
  }
}

}  // namespace

void keep_desktop_entry_index(DesktopEntryIndex& index, std::chrono::milliseconds recheck, int wake_fd,
                              const std::stop_token& stop, const EntryKeeperCalls& calls) {
  Keeper keeper(index);
  if (!keeper.monitored())
    obs::log(obs::Level::warning, "tracker",
             fmt::format("no file monitor (inotify): desktop entries are read again every {} s",
                         std::chrono::duration_cast<std::chrono::seconds>(recheck).count()));
  keeper.read_all();
  auto lookup = index.lookup();
  obs::log(obs::Level::info, "tracker",
           fmt::format("desktop entries read: {} applications in {} folders", lookup->applications(),
                       index.folders().size()));
  calls.publish(std::move(lookup));
  auto next_look = std::chrono::steady_clock::now() + recheck;
  while (!stop.stop_requested()) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(next_look - std::chrono::steady_clock::now());
    bool changes = false;
    keeper.wait_and_apply(std::max(left, std::chrono::milliseconds(0)), wake_fd, changes);
    // An install writes many entries at once: the table is built once they stop coming, or a window
    // asks for an entry.
    const auto settled_by = std::chrono::steady_clock::now() + kMaxSettle;
    while (changes && !stop.stop_requested() && std::chrono::steady_clock::now() < settled_by)
      keeper.wait_and_apply(kSettle, wake_fd, changes);
    if (stop.stop_requested()) break;
    drain(wake_fd);
    for (const std::string& id : calls.take_wanted()) index.read_wanted(id);
    if (std::chrono::steady_clock::now() >= next_look) {
      keeper.look_again();
      next_look = std::chrono::steady_clock::now() + recheck;
    }
    if (index.changed()) calls.publish(index.lookup());
  }
}

}  // namespace platform
