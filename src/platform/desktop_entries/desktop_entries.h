#pragma once
// The desktop entries of installed applications, and which of them a window belongs to, matched
// as desktop shells match them: the X11 instance, then the application id or X11 class, each
// first against the entries' StartupWMClass, then against their file names.
//
// The folders are read once on a thread of their own, then only what changed in them (a file
// monitor), so that a look-up costs the caller a table search and never waits on the file system.
// Thread-safe; answers are cached per window name until the entries change. Until the first
// reading ends, and for an entry past the cap of files read until that thread has read it, the
// answer is pending: the window goes by its own name meanwhile.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/desktop_entries/desktop_entry_file.h"
#include "platform/desktop_entries/entry_lookup.h"
#include "util/unique_fd.h"

namespace platform {

struct DesktopEntriesOptions {
  std::vector<std::filesystem::path> data_dirs;  // most important first; "applications" inside each
  std::vector<std::string> languages;            // as locale_variants gives them
  // How often each folder's path is resolved again (a link re-pointed) and folders that were missing
  // are looked for; without a file monitor, every folder is read again.
  std::chrono::milliseconds recheck = std::chrono::seconds(10);
  std::size_t max_files = 20000;  // files read in all; the others when a window asks for them
  EntryReader read = read_desktop_entry;
};

struct EntryAnswer {
  std::optional<DesktopEntry> entry;
  // The entries are not read yet, or the window's may be one not read yet (asked for now).
  bool pending = false;
};

class DesktopEntries {
 public:
  explicit DesktopEntries(DesktopEntriesOptions options);
  ~DesktopEntries();  // stops the reading thread
  DesktopEntries(const DesktopEntries&) = delete;
  DesktopEntries& operator=(const DesktopEntries&) = delete;

  // `app_id` is a Wayland application id or an X11 class; `instance` the X11 instance or empty.
  // Waits up to `wait` for the reading thread while the answer is pending: never on the recorder's
  // thread (0), a little for a window shot.
  EntryAnswer find(std::string_view app_id, std::string_view instance,
                   std::chrono::milliseconds wait = std::chrono::milliseconds(0));

 private:
  EntryAnswer find_now(std::string_view app_id, std::string_view instance);
  void ask_for(std::vector<std::string> ids);
  std::vector<std::string> take_wanted();
  void publish(std::shared_ptr<const EntryLookup> lookup);
  void keep_index(std::stop_token stop);

  const DesktopEntriesOptions options_;
  const std::vector<std::filesystem::path> folders_;  // the "applications" folders
  util::UniqueFd wake_;                               // an eventfd: the thread is asked to stop
  std::mutex mutex_;
  std::shared_ptr<const EntryLookup> lookup_;  // none until the first reading ends
  std::uint64_t tables_ = 0;                   // lookups published so far
  std::condition_variable published_;
  std::map<std::pair<std::string, std::string>, std::optional<DesktopEntry>> answers_;
  std::set<std::string> wanted_;  // ids past the cap windows asked for, not read yet
  std::jthread thread_;           // last: started once the rest is set
};

// The entries of this session: XDG_DATA_HOME (else ~/.local/share), then XDG_DATA_DIRS (else
// /usr/local/share and /usr/share), named in the person's language. Made at first use.
DesktopEntries& session_desktop_entries();

}  // namespace platform
