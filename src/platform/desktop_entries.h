#pragma once
// The desktop entries of installed applications, and which of them a window belongs to, matched
// as desktop shells match them: the X11 instance, then the application id or X11 class, each
// first against the entries' StartupWMClass, then against their file names. Thread-safe; answers
// are cached per window name, and the folders are looked at again when they change.
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/desktop_entry_file.h"

namespace platform {

struct DesktopEntry {
  std::string id;          // the file name, e.g. "org.telegram.desktop.desktop"
  std::string name;        // untranslated
  std::string local_name;  // in the person's language
};

struct DesktopEntriesOptions {
  std::vector<std::filesystem::path> data_dirs;  // most important first; "applications" inside each
  std::vector<std::string> languages;            // as locale_variants gives them
  // How long a look at the folders holds: within it nothing on disk is read.
  std::chrono::steady_clock::duration recheck = std::chrono::seconds(10);
};

class DesktopEntries {
 public:
  explicit DesktopEntries(DesktopEntriesOptions options) : options_(std::move(options)) {}

  // `app_id` is a Wayland application id or an X11 class; `instance` the X11 instance or empty.
  std::optional<DesktopEntry> find(std::string_view app_id, std::string_view instance);

 private:
  struct Index {
    std::unordered_map<std::string, DesktopEntry> by_id;
    std::unordered_map<std::string, std::string> id_by_wm_class;  // lower-cased class
  };
  using Stamps = std::vector<std::pair<std::filesystem::path, std::filesystem::file_time_type>>;

  void refresh_if_changed();
  Index scan();  // also takes the folders' stamps
  std::optional<DesktopEntry> match(std::string_view name) const;

  const DesktopEntriesOptions options_;
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> checked_at_;
  Stamps stamps_;
  Index index_;
  std::map<std::pair<std::string, std::string>, std::optional<DesktopEntry>> answers_;
};

// The entries of this session: XDG_DATA_HOME (else ~/.local/share), then XDG_DATA_DIRS (else
// /usr/local/share and /usr/share), named in the person's language. Made at first use.
DesktopEntries& session_desktop_entries();

}  // namespace platform
