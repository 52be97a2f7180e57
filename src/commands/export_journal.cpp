#include "commands/export_journal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>

#include "commands/export_files.h"
#include "obs/log.h"
#include "util/atomic_file.h"

namespace commands {
namespace {

namespace fs = std::filesystem;

fs::path notes_dir(const fs::path& app_data_dir) {
  return app_data_dir / "exports-under-way";
}

// The process id of a tag "<pid>-<n>", or 0 when the text is not such a tag.
pid_t tag_pid(std::string_view tag) {
  const auto dash = tag.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == tag.size()) return 0;
  pid_t pid = 0;
  std::uint64_t n = 0;
  const char* end = tag.data() + tag.size();
  auto head = std::from_chars(tag.data(), tag.data() + dash, pid);
  auto rest = std::from_chars(tag.data() + dash + 1, end, n);
  if (head.ptr != tag.data() + dash || rest.ptr != end || pid <= 0) return 0;
  return pid;
}

bool runs(pid_t pid) {
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

void log_problem(const std::string& what) {
  obs::log(obs::Level::warning, "export", what);
}

// Removes the temporary files the note at `note` names, when its export's process has ended.
void remove_leftovers_of(const fs::path& note) {
  const std::string tag = note.filename().string();
  const pid_t pid = tag_pid(tag);
  if (pid == 0 || pid == ::getpid() || runs(pid)) return;
  // The note holds the folder's path as it was given, byte for byte.
  if (auto dir = util::read_file(note); dir && check_export_dir(*dir)) {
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
  if (note_.empty()) return;
  std::error_code ignored;
  fs::remove(note_, ignored);
}

void remove_export_leftovers(const fs::path& app_data_dir) {
  std::error_code error;
  for (fs::directory_iterator it(notes_dir(app_data_dir), error), end; !error && it != end;
       it.increment(error)) {
    remove_leftovers_of(it->path());
  }
}

}  // namespace commands
