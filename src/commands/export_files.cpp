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

std::string export_temp_name(const std::string& name, const ExportOptions& options) {
  return options.temp_tag.empty() ? name + ".tmp" : "." + name + "." + options.temp_tag + ".tmp";
}

util::Result<ExportSummary> WrittenExport::commit() {
  for (std::size_t i = 0; i < files_.size(); ++i) {
    if (auto placed = files_[i].commit_keeping_old(); !placed) return take_back(i, placed.error());
  }
  if (auto flushed = util::flush_directory(summary_.dir); !flushed)
    return util::err(flushed.error() + " (the files are in place but may not survive a power cut)");
  files_.clear();  // the person's old files go with the temporary names
  return std::move(summary_);
}

util::Error WrittenExport::take_back(std::size_t placed, const std::string& failure) {
  std::string kept;
  for (std::size_t i = placed; i-- > 0;) {
    if (files_[i].undo_commit()) continue;
    kept += (kept.empty() ? "" : ", ") + summary_.files[i].name;
  }
  (void)util::flush_directory(summary_.dir);
  if (kept.empty()) return util::err(failure);
  return util::err(failure + "; these files of the export were written nonetheless: " + kept);
}

// Writes the files of one export and hands them over uncommitted.
class ExportWriting {
 public:
  ExportWriting(storage::Db& db, const std::string& dir, std::int64_t from, std::int64_t to,
                const ExportOptions& options)
      : db_(db), from_(from), to_(to), options_(options) {
    done_.summary_.dir = dir;
  }

  util::Result<util::AtomicFileWriter> open(const std::string& name) const {
    const std::filesystem::path dir(done_.summary_.dir);
    return util::AtomicFileWriter::open(
        dir / name, {.temp_path = dir / export_temp_name(name, options_), .exclusive = true});
  }

  // Streams one table's rows over [from, to) into `file` a page at a time, as the text
  // `page_text(page, first)` makes of each page (a JSON error it throws ends the export); answers
  // the number of rows written.
  template <class Row, class PageText>
  util::Result<std::uint64_t> stream_rows(util::AtomicFileWriter& file, PageText page_text) {
    std::uint64_t rows = 0;
    util::Status written;
    auto read = db_.each_page<Row>(from_, to_, [&](const std::vector<Row>& page) {
      try {
        written = file.append(page_text(page, rows == 0));
      } catch (const json::exception& e) {
        written = util::err(e.what());
      }
      rows += page.size();
      if (written && options_.after_page) options_.after_page();
      if (written && options_.keep_going && !options_.keep_going()) written = util::err(kExportAbandoned);
      return written.ok();
    });
    if (!read) return err(read.error());
    if (!written) return std::move(written).take_error();
    return rows;
  }

  // Reads one table and writes its CSV file.
  template <class Row>
  util::Status csv_table(const std::string& name) {
    auto file = open(name);
    if (!file) return std::move(file).take_error();
    CsvText header;
    add_header<Row>(header);
    if (auto written = file->append(header.str()); !written) return written;
    auto rows = stream_rows<Row>(*file, [](const std::vector<Row>& page, bool) {
      CsvText csv;
      for (const auto& row : page) add_record(csv, row);
      return csv.str();
    });
    if (!rows) return std::move(rows).take_error();
    return keep(std::move(*file), name, *rows);
  }

  // One table of the JSON file exactly as `dump(2)` of the whole document writes it: keys sorted,
  // each row an object two levels deep. A dumped value holds no raw line feed (strings escape it),
  // so indenting its lines is exact.
  template <class Row>
  util::Result<std::uint64_t> json_table(std::string_view name, util::AtomicFileWriter& file) {
    if (auto written = file.append(fmt::format("  \"{}\": [", name)); !written)
      return std::move(written).take_error();
    auto rows = stream_rows<Row>(file, [](const std::vector<Row>& page, bool first) {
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

  // A finished file, flushed and waiting for its rename.
  util::Status keep(util::AtomicFileWriter file, const std::string& name, std::uint64_t rows) {
    if (auto finished = file.finish(); !finished) return finished;
    done_.files_.push_back(std::move(file));
    done_.summary_.files.push_back({name, rows});
    return {};
  }

  WrittenExport end() && { return std::move(done_); }

 private:
  storage::Db& db_;
  const std::int64_t from_;
  const std::int64_t to_;
  const ExportOptions& options_;
  WrittenExport done_;
};

util::Result<WrittenExport> write_csv_export(storage::Db& db, const std::string& dir, std::int64_t from,
                                             std::int64_t to, const ExportOptions& options) {
  if (auto checked = check_export_dir(dir); !checked) return std::move(checked).take_error();
  ExportWriting writing(db, dir, from, to, options);
  util::Status written = writing.csv_table<storage::ActivitySample>("activity_sample.csv");
  if (written) written = writing.csv_table<storage::KeystrokeBucket>("keystroke_bucket.csv");
  if (written) written = writing.csv_table<storage::Screenshot>("screenshot.csv");
  if (written) written = writing.csv_table<storage::BrowserVisit>("browser_visit.csv");
  if (!written) return std::move(written).take_error();
  return std::move(writing).end();
}

util::Result<WrittenExport> write_json_export(storage::Db& db, const std::string& dir, std::int64_t from,
                                              std::int64_t to, const ExportOptions& options) {
  if (auto checked = check_export_dir(dir); !checked) return std::move(checked).take_error();
  ExportWriting writing(db, dir, from, to, options);
  auto file = writing.open(kJsonExportName);
  if (!file) return std::move(file).take_error();
  // The tables in the order of their names, as the document's sorted keys put them.
  std::uint64_t rows = 0;
  auto add = [&rows, &file](util::Result<std::uint64_t> table, std::string_view after) -> util::Status {
    if (!table) return std::move(table).take_error();
    rows += *table;
    return file->append(after);
  };
  util::Status written = file->append("{\n");
  if (written) written = add(writing.json_table<storage::ActivitySample>("activity_sample", *file), ",\n");
  if (written) written = add(writing.json_table<storage::BrowserVisit>("browser_visit", *file), ",\n");
  if (written) written = add(writing.json_table<storage::KeystrokeBucket>("keystroke_bucket", *file), ",\n");
  if (written) written = add(writing.json_table<storage::Screenshot>("screenshot", *file), "\n}");
  if (written) written = writing.keep(std::move(*file), kJsonExportName, rows);
  if (!written) return std::move(written).take_error();
  return std::move(writing).end();
}

}  // namespace commands
