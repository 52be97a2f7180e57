#pragma once
// The export of one capture's four tables over [from, to) into a folder the user picked: one CSV
// file per table, or one JSON file holding all four. Every file is written whole to a temporary
// file beside it, created anew (never through a link planted at its name), and only once all are
// written are they put in place, all or none: a failed export leaves the folder as it was. Rows go
// from the store to the file a page at a time (Db::each_page): a year is neither held in memory
// nor holds up the store's writer.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "storage/db.h"
#include "util/atomic_file.h"
#include "util/result.h"

namespace commands {

inline constexpr const char* kJsonExportName = "orvalune_export.json";

struct FileResult {
  std::string name;  // without the folder
  std::uint64_t rows = 0;

  friend bool operator==(const FileResult&, const FileResult&) = default;
};

struct ExportSummary {
  std::string dir;                // as given
  std::vector<FileResult> files;  // in writing order
};

nlohmann::ordered_json to_json(const ExportSummary& summary);

// The folder must be an absolute path without NUL bytes: an empty or relative one would land
// wherever the process happens to run, and a NUL would cut the name short.
util::Status check_export_dir(const std::string& dir);

struct ExportOptions {
  // Each file is written as ".<name>.<temp_tag>.tmp" beside it (hidden, and told apart from any
  // file of the person's); empty: "<name>.tmp".
  std::string temp_tag;
  // Runs after each page of rows is written: a test pauses an export there.
  std::function<void()> after_page;
  // Asked after each page; false abandons the export (a quit), its temporaries removed.
  std::function<bool()> keep_going;
};

inline constexpr const char* kExportAbandoned = "the export was abandoned: the program is quitting";

// The temporary name of export file `name` under `options`.
std::string export_temp_name(const std::string& name, const ExportOptions& options);

// An export whose files are written but not yet in place: they wait under their temporary names,
// and are removed if it is dropped uncommitted. Writing takes the time; committing is a rename per
// file.
class WrittenExport {
 public:
  // Puts the files in place and flushes the folder, so that they are on the disk when this
  // answers. Where one cannot be put in place, those put before it are taken back and the
  // person's files they replaced restored; the error names any file that could not be.
  util::Result<ExportSummary> commit();

 private:
  friend class ExportWriting;
  util::Error take_back(std::size_t placed, const std::string& failure);

  ExportSummary summary_;
  std::vector<util::AtomicFileWriter> files_;  // one per entry of summary_.files
};

// "activity_sample.csv", "keystroke_bucket.csv", "screenshot.csv", "browser_visit.csv" in this
// order. A folder refused by check_export_dir gets nothing. The first failure ends the export and
// removes what it wrote. The folder is not made.
util::Result<WrittenExport> write_csv_export(storage::Db& db, const std::string& dir, std::int64_t from,
                                             std::int64_t to, const ExportOptions& options = {});

// "orvalune_export.json": the four tables under their names, keys sorted at every level, two-space
// indentation, no final line feed. Nothing is left when a table cannot be read or the folder is
// refused by check_export_dir.
util::Result<WrittenExport> write_json_export(storage::Db& db, const std::string& dir, std::int64_t from,
                                              std::int64_t to, const ExportOptions& options = {});

// Every name an export writes, for those that look for its temporary files.
inline constexpr const char* kExportFileNames[] = {"activity_sample.csv", "keystroke_bucket.csv",
                                                   "screenshot.csv", "browser_visit.csv", kJsonExportName};

}  // namespace commands
