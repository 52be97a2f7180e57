#include "platform/desktop_entries/desktop_entry_index.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "obs/log.h"
#include "platform/desktop_entries/desktop_entry_file.h"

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

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

DesktopEntryIndex::DesktopEntryIndex(std::vector<fs::path> folders, std::vector<std::string> languages,
                                     std::size_t max_files)
    : folders_(std::move(folders)),
      languages_(std::move(languages)),
      max_files_(max_files),
      files_(folders_.size()) {}

void DesktopEntryIndex::read_tree(std::size_t folder, const fs::path& relative,
                                  const std::function<void(const fs::path&)>& on_subfolder) {
  const fs::path& root = folders_[folder];
  const fs::path start = relative.empty() ? root : root / relative;
  std::error_code error;
  // The folder itself may be a link; folders inside it are followed only when real.
  if (relative.empty() ? !fs::is_directory(start, error)
                       : fs::symlink_status(start, error).type() != fs::file_type::directory)
    return;
  if (depth_of(relative) > kMaxDepth) return;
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
      refresh(files_[folder], inside.generic_string(), it->path());
    }
  }
}

void DesktopEntryIndex::forget_tree(std::size_t folder, const fs::path& relative) {
  Files& files = files_[folder];
  const std::string prefix = relative.empty() ? "" : relative.generic_string() + "/";
  for (auto at = files.lower_bound(prefix); at != files.end() && at->first.starts_with(prefix);) {
    if (at->second.read) --files_read_;
    at = files.erase(at);
  }
}

void DesktopEntryIndex::read_file(std::size_t folder, const fs::path& relative) {
  Files& files = files_[folder];
  const fs::path path = folders_[folder] / relative;
  std::error_code error;
  if (fs::symlink_status(path, error).type() != fs::file_type::not_found) {
    refresh(files, relative.generic_string(), path);
  } else if (auto gone = files.find(relative.generic_string()); gone != files.end()) {
    if (gone->second.read) --files_read_;
    files.erase(gone);
  }
}

void DesktopEntryIndex::clear() {
  for (Files& files : files_) files.clear();
  files_read_ = 0;
}

void DesktopEntryIndex::refresh(Files& files, const std::string& relative, const fs::path& path) {
  FileEntry& entry = files[relative];
  if (entry.read) --files_read_;
  entry = {};
  if (files_read_ >= max_files_) {
    if (!std::exchange(cap_logged_, true))
      obs::log(
          obs::Level::warning, "tracker",
          fmt::format("more than {} desktop entries: the others are looked up by file name", max_files_));
    return;
  }
  ++files_read_;
  entry.read = true;
  auto fields = read_desktop_entry(path, languages_);
  if (!fields) {
    obs::log(obs::Level::warning, "tracker", fmt::format("desktop entry skipped: {}", fields.error()));
    return;
  }
  entry.names_an_application = fields->names_an_application();
  entry.name = std::move(fields->name);
  entry.local_name = std::move(fields->local_name);
  entry.wm_class = std::move(fields->startup_wm_class);
}

// Within a folder the ids are taken in order; an id of a more important folder, hidden or not read,
// hides the same id further down.
std::shared_ptr<const EntryLookup> DesktopEntryIndex::lookup() const {
  auto lookup = std::make_shared<EntryLookup>();
  lookup->by_id.reserve(files_read_);
  std::unordered_set<std::string> seen;
  for (const Files& files : files_) {
    std::vector<std::pair<std::string, const FileEntry*>> entries;
    entries.reserve(files.size());
    for (const auto& [relative, entry] : files) entries.emplace_back(entry_id(relative), &entry);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [id, entry] : entries) {
      if (!seen.insert(id).second) continue;
      if (!entry->read) lookup->complete = false;
      if (!entry->names_an_application) continue;
      if (!entry->wm_class.empty()) lookup->id_by_wm_class.try_emplace(ascii_lower(entry->wm_class), id);
      lookup->by_id.emplace(id, DesktopEntry{id, entry->name, entry->local_name});
    }
  }
  return lookup;
}

}  // namespace platform
