#include "platform/desktop_entries/folder_watch.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Entries written in place, added, linked, renamed or removed, made readable or not.
constexpr std::uint32_t kWatchedEvents = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                         IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

bool inside(const fs::path& relative, const fs::path& tree) {
  if (tree.empty()) return true;
  auto [tree_end, _] = std::mismatch(tree.begin(), tree.end(), relative.begin(), relative.end());
  return tree_end == tree.end();
}

std::optional<FolderChange::Kind> change_kind(std::uint32_t mask) {
  if (mask & IN_ISDIR) {
    if (mask & (IN_CREATE | IN_MOVED_TO)) return FolderChange::Kind::tree_added;
    if (mask & (IN_DELETE | IN_MOVED_FROM)) return FolderChange::Kind::tree_gone;
    return std::nullopt;
  }
  return FolderChange::Kind::file;
}

}  // namespace

FolderWatch::FolderWatch() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}

bool FolderWatch::watch(std::size_t folder, const fs::path& root, const fs::path& relative) {
  if (!ready()) return false;
  const fs::path path = relative.empty() ? root : root / relative;
  const int descriptor = ::inotify_add_watch(fd_.get(), path.c_str(), kWatchedEvents);
  if (descriptor < 0) return false;
  watched_[descriptor] = {folder, relative};
  return true;
}

void FolderWatch::forget(std::size_t folder, const fs::path& relative) {
  for (auto at = watched_.begin(); at != watched_.end();) {
    if (at->second.first == folder && inside(at->second.second, relative)) {
      ::inotify_rm_watch(fd_.get(), at->first);
      at = watched_.erase(at);
    } else {
      ++at;
    }
  }
}

void FolderWatch::forget_all() {
  for (const auto& [descriptor, _] : watched_) ::inotify_rm_watch(fd_.get(), descriptor);
  watched_.clear();
}

std::vector<FolderChange> FolderWatch::wait(std::chrono::milliseconds timeout, int wake_fd) {
  std::array<pollfd, 2> fds{pollfd{.fd = fd_.get(), .events = POLLIN},
                            pollfd{.fd = wake_fd, .events = POLLIN}};
  const int ready_count = ::poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
  if (ready_count <= 0 || (fds[1].revents & POLLIN) || !(fds[0].revents & POLLIN)) return {};
  return take_events();
}

std::vector<FolderChange> FolderWatch::take_events() {
  std::vector<FolderChange> changes;
  alignas(inotify_event) std::array<char, 64 * 1024> buffer;
  for (;;) {
    const ssize_t got = ::read(fd_.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return changes;
    for (std::size_t at = 0; at + sizeof(inotify_event) <= static_cast<std::size_t>(got);) {
      inotify_event event;
      std::memcpy(&event, buffer.data() + at, sizeof event);
      const char* name = buffer.data() + at + sizeof event;
      at += sizeof event + event.len;
      if (event.mask & IN_Q_OVERFLOW) {
        changes.push_back({FolderChange::Kind::everything, 0, {}});
        continue;
      }
      const auto found = watched_.find(event.wd);
      if (found == watched_.end()) continue;
      const auto [folder, relative] = found->second;
      if (event.mask & IN_IGNORED) {
        watched_.erase(found);
      } else if (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
        // A subfolder's going is told by its parent; the watched folder's by itself.
        if (relative.empty()) changes.push_back({FolderChange::Kind::tree_gone, folder, {}});
      } else if (event.len > 0) {
        const auto kind = change_kind(event.mask);
        if (kind) changes.push_back({*kind, folder, relative / fs::path(std::string(name))});
      }
    }
  }
}

}  // namespace platform
