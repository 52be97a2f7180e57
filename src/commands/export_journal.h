#pragma once
// A note in the profile of each export under way, naming its folder and the tag of its temporary
// files, so that a start after a crash can remove what that export left in the person's folder and
// nothing else: only the export file names with that tag, only in that folder.
#include <cstdint>
#include <filesystem>
#include <string>

namespace commands {

class ExportJournal {
 public:
  // Notes an export into `dir` in the profile at `app_data_dir`; a note that cannot be written is
  // logged, and the export goes on without it (as it does without an absolute profile path).
  ExportJournal(const std::filesystem::path& app_data_dir, const std::string& dir);
  // The export is over, its temporary files renamed or removed: the note goes.
  ~ExportJournal();
  ExportJournal(const ExportJournal&) = delete;
  ExportJournal& operator=(const ExportJournal&) = delete;

  // "<pid>-<n>": unique among the exports of every process on this machine at one time.
  const std::string& tag() const { return tag_; }

 private:
  std::string tag_;
  std::filesystem::path note_;  // empty when it was not written
};

// Removes the temporary files of every export noted but not under way in this process, then their
// notes: one process holds the profile, so at start every note is a leftover, whatever process
// its tag names (after a restart that may be a live one, even this one). Entries that are not
// regular files are skipped without being opened for long. Problems are logged.
void remove_export_leftovers(const std::filesystem::path& app_data_dir);

}  // namespace commands
