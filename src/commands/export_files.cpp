#include "commands/export_files.h"

#include <fmt/format.h>

#include <filesystem>
#include <string_view>

#include "commands/csv_text.h"
#include "commands/error_text.h"
#include "storage/rows_json.h"
#include "util/atomic_file.h"

namespace commands {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The header names the row's fields, each record holds their values, in field order.
template <class Row>
void add_header(CsvText& csv) {
  util::record::for_each_field(Row::record_fields(),
                               [&csv](const auto& field, std::size_t) { csv.text(field.key); });
  csv.end_record();
}

template <class Row>
void add_record(CsvText& csv, const Row& row) {
  util::record::for_each_field(Row::record_fields(),
                               [&](const auto& field, std::size_t) { csv.value(row.*field.member); });
  csv.end_record();
}

// Streams one table's rows over [from, to) into `file` a page at a time, as the text
// `page_text(page, first)` makes of each page (a JSON error it throws ends the export); answers
// the number of rows written.
template <class Row, class PageText>
util::Result<std::uint64_t> stream_rows(storage::Db& db, std::int64_t from, std::int64_t to,
                                        util::AtomicFileWriter& file, PageText page_text) {
  std::uint64_t rows = 0;
  util::Status written;
  auto read = db.each_page<Row>(from, to, [&](const std::vector<Row>& page) {
    try {
      written = file.append(page_text(page, rows == 0));
    } catch (const json::exception& e) {
      written = util::err(e.what());
    }
    rows += page.size();
    return written.ok();
  });
  if (!read) return err(read.error());
  if (!written) return std::move(written).take_error();
  return rows;
}

// Reads one table and writes its CSV file; appends its result to `summary`.
template <class Row>
util::Status export_table(storage::Db& db, std::int64_t from, std::int64_t to, const std::string& name,
                          ExportSummary& summary) {
  auto file = util::AtomicFileWriter::open(std::filesystem::path(summary.dir) / name);
  if (!file) return std::move(file).take_error();
  CsvText header;
  add_header<Row>(header);
  if (auto written = file->append(header.str()); !written) return written;
  auto rows = stream_rows<Row>(db, from, to, *file, [](const std::vector<Row>& page, bool) {
    CsvText csv;
    for (const auto& row : page) add_record(csv, row);
    return csv.str();
  });
  if (!rows) return std::move(rows).take_error();
  if (auto committed = file->commit(); !committed) return committed;
  summary.files.push_back({name, *rows});
  return {};
}

// One table of the JSON file exactly as `dump(2)` of the whole document writes it: keys sorted,
// each row an object two levels deep. A dumped value holds no raw line feed (strings escape it),
// so indenting its lines is exact.
template <class Row>
util::Result<std::uint64_t> stream_json_table(storage::Db& db, std::int64_t from, std::int64_t to,
                                              std::string_view name, util::AtomicFileWriter& file) {
  if (auto written = file.append(fmt::format("  \"{}\": [", name)); !written)
    return std::move(written).take_error();
  auto rows = stream_rows<Row>(db, from, to, file, [](const std::vector<Row>& page, bool first) {
    std::string text;
    for (const auto& row : page) {
      text += first ? "\n    " : ",\n    ";
      first = false;
      for (char c : json(row).dump(2)) {
        if (c == '\n')
          text += "\n    ";
        else
          text += c;
      }
    }
    return text;
  });
  if (!rows) return rows;
  if (auto written = file.append(*rows ? "\n  ]" : "]"); !written) return std::move(written).take_error();
  return rows;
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
  if (auto s = export_table<storage::ActivitySample>(db, from, to, "activity_sample.csv", summary); !s)
    return std::move(s).take_error();
  if (auto s = export_table<storage::KeystrokeBucket>(db, from, to, "keystroke_bucket.csv", summary); !s)
    return std::move(s).take_error();
  if (auto s = export_table<storage::Screenshot>(db, from, to, "screenshot.csv", summary); !s)
    return std::move(s).take_error();
  if (auto s = export_table<storage::BrowserVisit>(db, from, to, "browser_visit.csv", summary); !s)
    return std::move(s).take_error();
  return summary;
}

util::Result<ExportSummary> export_json_to_dir(storage::Db& db, const std::string& dir, std::int64_t from,
                                               std::int64_t to) {
  if (auto checked = check_export_dir(dir); !checked) return std::move(checked).take_error();
  auto file = util::AtomicFileWriter::open(std::filesystem::path(dir) / kJsonExportName);
  if (!file) return std::move(file).take_error();
  // The tables in the order of their names, as the document's sorted keys put them.
  std::uint64_t rows = 0;
  auto add = [&rows, &file](util::Result<std::uint64_t> table, std::string_view after) -> util::Status {
    if (!table) return std::move(table).take_error();
    rows += *table;
    return file->append(after);
  };
  util::Status written = file->append("{\n");
  if (written)
    written = add(stream_json_table<storage::ActivitySample>(db, from, to, "activity_sample", *file), ",\n");
  if (written)
    written = add(stream_json_table<storage::BrowserVisit>(db, from, to, "browser_visit", *file), ",\n");
  if (written)
    written =
        add(stream_json_table<storage::KeystrokeBucket>(db, from, to, "keystroke_bucket", *file), ",\n");
  if (written)
    written = add(stream_json_table<storage::Screenshot>(db, from, to, "screenshot", *file), "\n}");
  if (written) written = file->commit();
  if (!written) return std::move(written).take_error();
  return ExportSummary{dir, {{kJsonExportName, rows}}};
}

}  // namespace commands
