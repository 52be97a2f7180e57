#include "commands/export_journal.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <mutex>
#include <optional>
#include <set>

#include "commands/export_files.h"
#include "obs/log.h"
#include "util/atomic_file.h"
#include "util/unique_fd.h"

namespace commands {
namespace {

namespace fs = std::filesystem;

fs::path notes_dir(const fs::path& app_data_dir) {
  return app_data_dir / "exports-under-way";
}

// Whether the text is a tag "<pid>-<n>", as ExportJournal makes them: a note's name, and part of
// the names of the files it may remove.
bool is_tag(std::string_view tag) {
  const auto dash = tag.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == tag.size()) return false;
  pid_t pid = 0;
  std::uint64_t n = 0;
  const char* end = tag.data() + tag.size();
  auto head = std::from_chars(tag.data(), tag.data() + dash, pid);
  auto rest = std::from_chars(tag.data() + dash + 1, end, n);
  return head.ptr == tag.data() + dash && rest.ptr == end && pid > 0;
}

// The tags of this process's exports under way: their notes are no leftovers.
std::mutex under_way_mutex;
std::set<std::string> under_way;

bool is_under_way(const std::string& tag) {
  std::lock_guard lock(under_way_mutex);
  return under_way.contains(tag);
}

void log_problem(const std::string& what) {
  obs::log(obs::Level::warning, "export", what);
}

// The folder a note names, read without blocking and without following a link: anything but a
// regular file of a path's length is no note of ours.
std::optional<std::string> read_note(const fs::path& note) {
  util::UniqueFd fd(::open(note.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > PATH_MAX)
    return std::nullopt;
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  const ssize_t n = ::read(fd.get(), text.data(), text.size());
  if (n != info.st_size) return std::nullopt;
  return text;
}

// Removes the temporary files the note at `note` names, and the note; a note of this process's
// export under way stays, and what is not a note is left alone.
void remove_leftovers_of(const fs::path& note) {
  const std::string tag = note.filename().string();
  if (!is_tag(tag) || is_under_way(tag)) return;
  auto dir = read_note(note);
  if (!dir) {
    log_problem("skipped an entry in the export notes that is not a note: " + tag);
    return;
  }
  // The note holds the folder's path as it was given, byte for byte.
  if (check_export_dir(*dir)) {
    const ExportOptions options{.temp_tag = tag};
    for (const char* name : kExportFileNames) {
      const auto temp = fs::path(*dir) / export_temp_name(name, options);
      std::error_code error;
      if (fs::is_regular_file(fs::symlink_status(temp, error))) fs::remove(temp, error);
      if (error && error != std::errc::no_such_file_or_directory)
        log_problem("cannot remove an unfinished export file: " + error.message());
    }
  }
  std::error_code ignored;
  fs::remove(note, ignored);
}

}  // namespace

ExportJournal::ExportJournal(const fs::path& app_data_dir, const std::string& dir) {
  static std::atomic<std::uint64_t> exports{0};
  tag_ = std::to_string(::getpid()) + "-" + std::to_string(++exports);
  {
    std::lock_guard lock(under_way_mutex);
    under_way.insert(tag_);
  }
  if (!app_data_dir.is_absolute()) return;  // no profile to note it in
  const auto note = notes_dir(app_data_dir) / tag_;
  std::error_code error;
  fs::create_directories(note.parent_path(), error);
  auto written = util::write_file_atomic(note, dir, {.mode = 0600});
  if (!written) {
    log_problem("cannot note the export under way: " + written.error());
    return;
  }
  note_ = note;
}

ExportJournal::~ExportJournal() {
  if (!note_.empty()) {
    std::error_code ignored;
    fs::remove(note_, ignored);
  }
  std::lock_guard lock(under_way_mutex);
  under_way.erase(tag_);
}

void remove_export_leftovers(const fs::path& app_data_dir) {
  std::error_code error;
  for (fs::directory_iterator it(notes_dir(app_data_dir), error), end; !error && it != end;
       it.increment(error)) {
    remove_leftovers_of(it->path());
  }
}

}  // namespace commands
