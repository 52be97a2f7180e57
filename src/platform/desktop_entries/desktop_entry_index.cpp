#include "platform/desktop_entries/desktop_entry_index.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "obs/log.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxDepth = 4;  // folders in folders: "kde4/" and the like, not a maze

std::size_t depth_of(const fs::path& relative) {
  return static_cast<std::size_t>(std::distance(relative.begin(), relative.end()));
}

// "kde4/okular.desktop" is known as "kde4-okular.desktop".
std::string entry_id(const std::string& relative) {
  std::string id = relative;
  std::replace(id.begin(), id.end(), '/', '-');
  return id;
}

bool is_real_folder(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.symlink_status(error).type() == fs::file_type::directory;
}

}  // namespace

DesktopEntryIndex::DesktopEntryIndex(std::vector<fs::path> folders, std::vector<std::string> languages,
                                     std::size_t max_files, EntryReader read)
    : folders_(std::move(folders)),
      languages_(std::move(languages)),
      max_files_(max_files),
      read_(std::move(read)),
      folder_files_(folders_.size()) {}

void DesktopEntryIndex::read_tree(std::size_t folder, const fs::path& relative,
                                  const std::function<void(const fs::path&)>& on_subfolder) {
  const fs::path& root = folders_[folder];
  const fs::path start = relative.empty() ? root : root / relative;
  std::error_code error;
  // The folder itself may be a link; folders inside it are followed only when real.
  const bool is_tree = relative.empty() ? fs::is_directory(start, error)
                                        : fs::symlink_status(start, error).type() == fs::file_type::directory;
  if (!is_tree || depth_of(relative) > kMaxDepth) return forget_tree(folder, relative);
  const std::uint64_t walk = ++walks_;
  on_subfolder(relative);
  for (fs::recursive_directory_iterator it(start, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    const fs::path inside = it->path().lexically_relative(root);
    if (is_real_folder(*it)) {
      if (depth_of(inside) > kMaxDepth) {
        it.disable_recursion_pending();
      } else {
        on_subfolder(inside);
      }
    } else if (it->path().extension() == ".desktop") {
      refresh(folder, inside.generic_string(), it->path()).walk = walk;
    }
  }
  if (error) return;  // a walk cut short: what it did not reach stays as it was
  Files& files = folder_files_[folder].files;
  const std::string prefix = relative.empty() ? "" : relative.generic_string() + "/";
  for (auto at = files.lower_bound(prefix); at != files.end() && at->first.starts_with(prefix);) {
    if (at->second.walk == walk) {
      ++at;
    } else {
      erase(folder, at++);
    }
  }
}

void DesktopEntryIndex::forget_tree(std::size_t folder, const fs::path& relative) {
  Files& files = folder_files_[folder].files;
  const std::string prefix = relative.empty() ? "" : relative.generic_string() + "/";
  for (auto at = files.lower_bound(prefix); at != files.end() && at->first.starts_with(prefix);)
    erase(folder, at++);
}

void DesktopEntryIndex::read_file(std::size_t folder, const fs::path& relative) {
  const fs::path path = folders_[folder] / relative;
  std::error_code error;
  if (fs::symlink_status(path, error).type() != fs::file_type::not_found) {
    refresh(folder, relative.generic_string(), path);
  } else if (auto gone = folder_files_[folder].files.find(relative.generic_string());
             gone != folder_files_[folder].files.end()) {
    erase(folder, gone);
  }
}

void DesktopEntryIndex::read_wanted(const std::string& id) {
  const auto found = winner(id);
  if (!found || found->entry.read) return;
  const std::string relative = found->relative;
  refresh(found->folder, relative, folders_[found->folder] / relative, true);
}

DesktopEntryIndex::File& DesktopEntryIndex::refresh(std::size_t folder, const std::string& relative,
                                                    const fs::path& path, bool wanted) {
  Folder& files = folder_files_[folder];
  auto [at, added] = files.files.try_emplace(relative);
  if (added) files.ids.emplace(entry_id(relative), relative);
  Entry& entry = at->second.entry;
  Entry fresh;
  // A file read once keeps its place under the cap.
  if (entry.read || wanted || files_read_ < max_files_) {
    fresh = read_entry(path, entry.error);
  } else if (!std::exchange(cap_logged_, true)) {
    obs::log(obs::Level::warning, "tracker",
             fmt::format("more than {} desktop entries: the others are read when a window is named by them",
                         max_files_));
  }
  if (fresh.read && !entry.read) ++files_read_;
  if (!fresh.read && entry.read) --files_read_;
  if (added || fresh != entry) {
    dirty_ids_.insert(entry_id(relative));
    entry = std::move(fresh);
  }
  return at->second;
}

DesktopEntryIndex::Entry DesktopEntryIndex::read_entry(const fs::path& path,
                                                       const std::string& logged_error) {
  Entry entry{.read = true};
  auto fields = read_(path, languages_);
  if (!fields) {
    entry.error = fields.error();
    if (entry.error != logged_error)
      obs::log(obs::Level::warning, "tracker", fmt::format("desktop entry skipped: {}", entry.error));
    return entry;
  }
  entry.names_an_application = fields->names_an_application();
  entry.name = std::move(fields->name);
  entry.local_name = std::move(fields->local_name);
  entry.wm_class = std::move(fields->startup_wm_class);
  return entry;
}

void DesktopEntryIndex::erase(std::size_t folder, Files::iterator file) {
  if (file->second.entry.read) --files_read_;
  std::string id = entry_id(file->first);
  folder_files_[folder].ids.erase({id, file->first});
  folder_files_[folder].files.erase(file);
  dirty_ids_.insert(std::move(id));
}

std::optional<DesktopEntryIndex::Found> DesktopEntryIndex::winner(const std::string& id) const {
  for (std::size_t folder = 0; folder < folder_files_.size(); ++folder) {
    const Folder& files = folder_files_[folder];
    const auto at = files.ids.lower_bound({id, std::string()});
    if (at != files.ids.end() && at->first == id)
      return Found{folder, at->second, files.files.at(at->second).entry};
  }
  return std::nullopt;
}

// An id of a more important folder, hidden or not read, hides the same id further down; a class
// is the first id's, folder by folder.
void DesktopEntryIndex::settle(EntryLookupEditor& editor, const std::string& id,
                               std::set<std::string>& dirty_classes) {
  if (auto old = classed_.find(id); old != classed_.end()) {
    class_ids_[old->second.lower_class].erase({old->second.folder, id});
    dirty_classes.insert(old->second.lower_class);
    classed_.erase(old);
  }
  const auto found = winner(id);
  editor.set_unread(id, found && !found->entry.read);
  if (!found || !found->entry.names_an_application) return editor.set_entry(id, std::nullopt);
  const Entry& entry = found->entry;
  editor.set_entry(id, DesktopEntry{id, entry.name, entry.local_name});
  if (entry.wm_class.empty()) return;
  std::string lower_class = ascii_lower(entry.wm_class);
  class_ids_[lower_class].emplace(found->folder, id);
  dirty_classes.insert(lower_class);
  classed_.emplace(id, Classed{found->folder, std::move(lower_class)});
}

std::shared_ptr<const EntryLookup> DesktopEntryIndex::lookup() {
  if (dirty_ids_.empty()) return lookup_;
  EntryLookupEditor editor(*lookup_);
  std::set<std::string> dirty_classes;
  for (const std::string& id : dirty_ids_) settle(editor, id, dirty_classes);
  dirty_ids_.clear();
  for (const std::string& lower_class : dirty_classes) {
    const auto ids = class_ids_.find(lower_class);
    if (ids == class_ids_.end() || ids->second.empty()) {
      editor.set_class(lower_class, std::nullopt);
      if (ids != class_ids_.end()) class_ids_.erase(ids);
    } else {
      editor.set_class(lower_class, ids->second.begin()->second);
    }
  }
  lookup_ = editor.finish();
  return lookup_;
}

}  // namespace platform
