#pragma once
// The pending record of a salvage ("<store>.salvage-pending") and the mark the salvage leaves in
// its copy. The record holds the set-aside file's name and, on a second line, a number drawn for
// this salvage; the copy carries that number as its application_id before it is renamed to the
// store's name. So a file there is the salvage's result only when its header holds the number: a
// stock store holds 0, an earlier salvage another number, and a file anyone else put there none.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace storage {

struct PendingRecord {
  std::string aside_name;  // the file name only; checked by whoever follows it
  // 0 in a record written before marks were: no file counts as its result.
  std::uint32_t mark = 0;

  // A record for a salvage of `aside_name` about to begin, with a fresh mark.
  static PendingRecord fresh(std::string aside_name);
  static PendingRecord decode(std::string_view text);
  std::string encode() const;
};

std::filesystem::path pending_record_of(const std::filesystem::path& store_path);

// Whether `file` is a regular file whose SQLite header carries `mark` (never for 0). Reads the
// header only; SQLite is not involved, so nothing is created or changed beside it.
bool carries_mark(const std::filesystem::path& file, std::uint32_t mark);

}  // namespace storage
