#include "platform/desktop_entries.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <unordered_set>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Entries are a few kilobytes; a bigger file is not one, and a folder of more is not read on.
constexpr std::uintmax_t kMaxEntryBytes = 1 << 20;
constexpr std::size_t kMaxEntries = 20000;
constexpr int kMaxDepth = 4;  // folders in folders: "kde4/" and the like, not a maze
// Distinct window names are few; past this many the answers start over.
constexpr std::size_t kMaxAnswers = 4096;
// The prefixes distributions gave entries of programs that name their windows without them.
constexpr std::string_view kVendorPrefixes[] = {"", "gnome-", "fedora-", "mozilla-", "debian-"};

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

fs::file_time_type modified(const fs::path& dir) {
  std::error_code error;
  const auto time = fs::last_write_time(dir, error);
  return error ? fs::file_time_type::min() : time;
}

std::optional<std::string> read_small_file(const fs::path& path) {
  std::error_code error;
  if (!fs::is_regular_file(path, error) || fs::file_size(path, error) > kMaxEntryBytes || error)
    return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), {}};
  if (!in.good() && !in.eof()) return std::nullopt;
  if (text.size() > kMaxEntryBytes) return std::nullopt;
  return text;
}

// The file names a window's name may have, in the order they are tried.
std::vector<std::string> id_candidates(std::string_view name) {
  std::vector<std::string> bases;
  if (name.ends_with(".desktop")) bases.emplace_back(name);
  bases.push_back(std::string(name) + ".desktop");
  std::string canonical = ascii_lower(name);
  std::replace(canonical.begin(), canonical.end(), ' ', '-');
  bases.push_back(canonical + ".desktop");
  std::vector<std::string> out;
  for (const std::string& base : bases)
    for (std::string_view prefix : kVendorPrefixes) out.push_back(std::string(prefix) + base);
  return out;
}

}  // namespace

std::optional<DesktopEntry> DesktopEntries::find(std::string_view app_id, std::string_view instance) {
  std::lock_guard lock(mutex_);
  refresh_if_changed();
  auto key = std::pair{std::string(app_id), std::string(instance)};
  if (auto known = answers_.find(key); known != answers_.end()) return known->second;
  std::optional<DesktopEntry> entry;
  if (!instance.empty()) entry = match(instance);
  if (!entry && !app_id.empty()) entry = match(app_id);
  if (answers_.size() >= kMaxAnswers) answers_.clear();
  answers_.emplace(std::move(key), entry);
  return entry;
}

std::optional<DesktopEntry> DesktopEntries::match(std::string_view name) const {
  if (auto by_class = index_.id_by_wm_class.find(ascii_lower(name)); by_class != index_.id_by_wm_class.end())
    return index_.by_id.at(by_class->second);
  for (const std::string& id : id_candidates(name))
    if (auto found = index_.by_id.find(id); found != index_.by_id.end()) return found->second;
  return std::nullopt;
}

void DesktopEntries::refresh_if_changed() {
  const auto now = std::chrono::steady_clock::now();
  if (checked_at_ && now - *checked_at_ < options_.recheck) return;
  const bool first = !checked_at_;
  checked_at_ = now;
  if (!first && std::all_of(stamps_.begin(), stamps_.end(),
                            [](const auto& stamp) { return modified(stamp.first) == stamp.second; }))
    return;
  stamps_.clear();
  index_ = scan();
  answers_.clear();
}

// Each folder's time is taken before it is read, so that a change during the scan shows next time.
DesktopEntries::Index DesktopEntries::scan() {
  Index index;
  std::unordered_set<std::string> seen;  // ids of more important folders, hidden ones too
  std::size_t read = 0;
  for (const fs::path& data_dir : options_.data_dirs) {
    const fs::path applications = data_dir / "applications";
    stamps_.emplace_back(applications, modified(applications));
    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code error;
    for (fs::recursive_directory_iterator
             it(applications, fs::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
      std::error_code kind;
      if (it->is_directory(kind)) {
        if (it.depth() >= kMaxDepth) it.disable_recursion_pending();
        stamps_.emplace_back(it->path(), modified(it->path()));
      } else if (it->path().extension() == ".desktop") {
        std::string id = it->path().lexically_relative(applications).generic_string();
        std::replace(id.begin(), id.end(), '/', '-');
        files.emplace_back(std::move(id), it->path());
      }
    }
    std::sort(files.begin(), files.end());
    for (const auto& [id, path] : files) {
      if (seen.contains(id) || read >= kMaxEntries) continue;
      seen.insert(id);
      ++read;
      const auto text = read_small_file(path);
      if (!text) continue;
      auto fields = parse_desktop_entry(*text, options_.languages);
      if (!fields.application || fields.hidden || fields.name.empty()) continue;
      if (!fields.startup_wm_class.empty())
        index.id_by_wm_class.try_emplace(ascii_lower(fields.startup_wm_class), id);
      index.by_id.emplace(id, DesktopEntry{id, std::move(fields.name), std::move(fields.local_name)});
    }
  }
  return index;
}

DesktopEntries& session_desktop_entries() {
  static DesktopEntries entries([] {
    const auto absolute = [](const char* value) { return value && value[0] == '/'; };
    DesktopEntriesOptions options{.languages = locale_variants(message_locales())};
    if (const char* data_home = std::getenv("XDG_DATA_HOME"); absolute(data_home)) {
      options.data_dirs.emplace_back(data_home);
    } else if (const char* home = std::getenv("HOME"); absolute(home)) {
      options.data_dirs.push_back(fs::path(home) / ".local" / "share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string_view list = dirs && *dirs ? dirs : "/usr/local/share/:/usr/share/";
    while (!list.empty()) {
      const auto colon = std::min(list.find(':'), list.size());
      const std::string dir(list.substr(0, colon));
      if (absolute(dir.c_str())) options.data_dirs.emplace_back(dir);
      list.remove_prefix(std::min(colon + 1, list.size()));
    }
    return options;
  }());
  return entries;
}

}  // namespace platform
