#include "commands/export_files.h"

#include <filesystem>

#include "commands/csv_text.h"
#include "commands/error_text.h"
#include "storage/rows_json.h"
#include "util/atomic_file.h"

namespace commands {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

std::string csv_of(const std::vector<storage::ActivitySample>& rows) {
  CsvText csv;
  csv.text("ts").text("app_name").text("window_title").text("pid").text("duration_s").end_record();
  for (const auto& r : rows) {
    csv.integer(r.ts)
        .text(r.app_name)
        .text_or_empty(r.window_title)
        .integer_or_empty(r.pid)
        .integer(r.duration_s)
        .end_record();
  }
  return csv.str();
}

std::string csv_of(const std::vector<storage::KeystrokeBucket>& rows) {
  CsvText csv;
  csv.text("ts_bucket").text("count").end_record();
  for (const auto& r : rows) csv.integer(r.ts_bucket).integer(r.count).end_record();
  return csv.str();
}

std::string csv_of(const std::vector<storage::Screenshot>& rows) {
  CsvText csv;
  csv.text("ts").text("file_path").text("display_id").text("width").text("height").end_record();
  for (const auto& r : rows) {
    csv.integer(r.ts)
        .text(r.file_path)
        .integer_or_empty(r.display_id)
        .integer_or_empty(r.width)
        .integer_or_empty(r.height)
        .end_record();
  }
  return csv.str();
}

std::string csv_of(const std::vector<storage::BrowserVisit>& rows) {
  CsvText csv;
  csv.text("ts").text("url").text("page_title").text("browser").text("duration_s").end_record();
  for (const auto& r : rows) {
    csv.integer(r.ts)
        .text(r.url)
        .text_or_empty(r.page_title)
        .text_or_empty(r.browser)
        .integer(r.duration_s)
        .end_record();
  }
  return csv.str();
}

// Reads one table and writes its CSV file; appends its result to `summary`.
template <class Rows>
util::Status export_table(const storage::DbResult<Rows>& rows, const std::string& name,
                          ExportSummary& summary) {
  if (!rows) return err(rows.error());
  auto written = util::write_file_atomic(std::filesystem::path(summary.dir) / name, csv_of(*rows));
  if (!written) return written;
  summary.files.push_back({name, rows->size()});
  return {};
}

json keystroke_rows(const std::vector<storage::KeystrokeBucket>& buckets) {
  json out = json::array();
  for (const auto& b : buckets) out.push_back({{"count", b.count}, {"ts_bucket", b.ts_bucket}});
  return out;
}

}  // namespace

ordered_json to_json(const ExportSummary& summary) {
  ordered_json files = ordered_json::array();
  for (const auto& file : summary.files) files.push_back({{"name", file.name}, {"rows", file.rows}});
  return {{"dir", summary.dir}, {"files", std::move(files)}};
}

util::Status check_export_dir(const std::string& dir) {
  if (dir.empty()) return util::err("invalid export folder: the path is empty");
  if (dir.find('\0') != std::string::npos)
    return util::err("invalid export folder: the path holds a NUL byte");
  if (dir.front() != '/') return util::err("invalid export folder: the path must be absolute");
  return {};
}

util::Result<ExportSummary> export_to_dir(storage::Db& db, const std::string& dir, std::int64_t from,
                                          std::int64_t to) {
  if (auto checked = check_export_dir(dir); !checked) return std::move(checked).take_error();
  ExportSummary summary{dir, {}};
  if (auto s = export_table(db.activity_between(from, to), "activity_sample.csv", summary); !s)
    return std::move(s).take_error();
  if (auto s = export_table(db.keystrokes_between(from, to), "keystroke_bucket.csv", summary); !s)
    return std::move(s).take_error();
  if (auto s = export_table(db.screenshots_between(from, to), "screenshot.csv", summary); !s)
    return std::move(s).take_error();
  if (auto s = export_table(db.browser_visits_between(from, to), "browser_visit.csv", summary); !s)
    return std::move(s).take_error();
  return summary;
}

util::Result<ExportSummary> export_json_to_dir(storage::Db& db, const std::string& dir, std::int64_t from,
                                               std::int64_t to) {
  if (auto checked = check_export_dir(dir); !checked) return std::move(checked).take_error();
  auto activity = db.activity_between(from, to);
  if (!activity) return err(activity.error());
  auto keys = db.keystrokes_between(from, to);
  if (!keys) return err(keys.error());
  auto shots = db.screenshots_between(from, to);
  if (!shots) return err(shots.error());
  auto visits = db.browser_visits_between(from, to);
  if (!visits) return err(visits.error());

  std::string text;
  try {
    // nlohmann::json keeps object keys sorted, which is the order the file promises.
    json document = json::object();
    document["activity_sample"] = *activity;
    document["browser_visit"] = *visits;
    document["keystroke_bucket"] = keystroke_rows(*keys);
    document["screenshot"] = *shots;
    text = document.dump(2);
  } catch (const json::exception& e) {
    return util::err(e.what());
  }
  auto written = util::write_file_atomic(std::filesystem::path(dir) / kJsonExportName, text);
  if (!written) return std::move(written).take_error();
  std::uint64_t rows = activity->size() + keys->size() + shots->size() + visits->size();
  return ExportSummary{dir, {{kJsonExportName, rows}}};
}

}  // namespace commands
