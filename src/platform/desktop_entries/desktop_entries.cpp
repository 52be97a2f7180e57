#include "platform/desktop_entries/desktop_entries.h"

#include <fmt/format.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <system_error>

#include "obs/log.h"
#include "platform/desktop_entries/desktop_entry_index.h"
#include "platform/desktop_entries/desktop_entry_keeper.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Distinct window names are few; past this many the answers start over.
constexpr std::size_t kMaxAnswers = 4096;
// Entries asked for at once past the cap; more are asked again at the next look-up.
constexpr std::size_t kMaxWanted = 256;
// The prefixes distributions gave entries of programs that name their windows without them.
constexpr std::string_view kVendorPrefixes[] = {"", "gnome-", "fedora-", "mozilla-", "debian-"};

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

// Each folder once: XDG_DATA_DIRS often names one twice, and one watch serves one folder.
std::vector<fs::path> applications_folders(const std::vector<fs::path>& data_dirs) {
  std::vector<fs::path> folders;
  for (const fs::path& data_dir : data_dirs) {
    const fs::path folder = (data_dir / "applications").lexically_normal();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
  }
  return folders;
}

// An entry of the table by class, then by file name; else the ids of those names not read yet.
std::optional<DesktopEntry> match(const EntryLookup& lookup, std::string_view name,
                                  std::vector<std::string>& unread) {
  if (const DesktopEntry* by_class = lookup.by_wm_class(ascii_lower(name))) return *by_class;
  const auto candidates = id_candidates(name);
  for (const std::string& id : candidates)
    if (const DesktopEntry* found = lookup.by_id(id)) return *found;
  for (const std::string& id : candidates)
    if (lookup.unread(id)) unread.push_back(id);
  return std::nullopt;
}

}  // namespace

DesktopEntries::DesktopEntries(DesktopEntriesOptions options)
    : options_(std::move(options)),
      folders_(applications_folders(options_.data_dirs)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  try {
    thread_ = std::jthread([this](std::stop_token stop) { keep_index(std::move(stop)); });
  } catch (const std::system_error& error) {
    obs::log(obs::Level::warning, "tracker",
             fmt::format("desktop entries cannot be read: windows go by their own names: {}", error.what()));
  }
}

DesktopEntries::~DesktopEntries() {
  thread_.request_stop();
  const std::uint64_t one = 1;
  if (wake_.valid()) (void)::write(wake_.get(), &one, sizeof one);
}

EntryAnswer DesktopEntries::find(std::string_view app_id, std::string_view instance,
                                 std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(mutex_);
      seen = tables_;
    }
    EntryAnswer answer = find_now(app_id, instance);
    std::unique_lock lock(mutex_);
    if (!answer.pending || !published_.wait_until(lock, deadline, [&] { return tables_ != seen; }))
      return answer;
  }
}

EntryAnswer DesktopEntries::find_now(std::string_view app_id, std::string_view instance) {
  auto key = std::pair{std::string(app_id), std::string(instance)};
  std::shared_ptr<const EntryLookup> lookup;
  {
    std::lock_guard lock(mutex_);
    if (auto known = answers_.find(key); known != answers_.end()) return {known->second};
    lookup = lookup_;
  }
  if (!lookup) return {.pending = true};
  std::vector<std::string> unread;
  std::optional<DesktopEntry> entry;
  for (std::string_view name : {instance, app_id}) {
    if (name.empty()) continue;
    entry = match(*lookup, name, unread);
    if (entry || !unread.empty()) break;
  }
  if (!unread.empty()) {
    ask_for(std::move(unread));
    return {.pending = true};
  }
  std::lock_guard lock(mutex_);
  if (lookup_ == lookup) {
    if (answers_.size() >= kMaxAnswers) answers_.clear();
    answers_.emplace(std::move(key), entry);
  }
  return {std::move(entry)};
}

void DesktopEntries::ask_for(std::vector<std::string> ids) {
  {
    std::lock_guard lock(mutex_);
    for (std::string& id : ids)
      if (wanted_.size() < kMaxWanted) wanted_.insert(std::move(id));
  }
  const std::uint64_t one = 1;
  if (wake_.valid()) (void)::write(wake_.get(), &one, sizeof one);
}

std::vector<std::string> DesktopEntries::take_wanted() {
  std::set<std::string> wanted;
  {
    std::lock_guard lock(mutex_);
    wanted.swap(wanted_);
  }
  return {wanted.begin(), wanted.end()};
}

void DesktopEntries::publish(std::shared_ptr<const EntryLookup> lookup) {
  decltype(answers_) old_answers;
  {
    std::lock_guard lock(mutex_);
    lookup_.swap(lookup);
    answers_.swap(old_answers);
    ++tables_;
  }
  published_.notify_all();
  // The old lookup and answers are freed here, outside the lock.
}

void DesktopEntries::keep_index(std::stop_token stop) {
  try {
    DesktopEntryIndex index(folders_, options_.languages, options_.max_files, options_.read);
    keep_desktop_entry_index(
        index, options_.recheck, wake_.get(), stop,
        {.publish = [this](std::shared_ptr<const EntryLookup> lookup) { publish(std::move(lookup)); },
         .take_wanted = [this] { return take_wanted(); }});
  } catch (const std::exception& error) {
    obs::log(obs::Level::error, "tracker",
             fmt::format("desktop entries are no longer read again: {}", error.what()));
  }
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
