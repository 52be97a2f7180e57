#pragma once
// Damage planted in a store file, as a failing disk or a stray write leaves it: whole pages of a
// table's b-tree overwritten with 0xff, which SQLite then reads as corrupt.
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace support {

// Overwrites the leaf pages of `table` at the given positions (0 = its first leaf in key order)
// in the store file at `path`, after moving every committed page into it (the file must not be
// open). Answers the row ids those pages held, told from the cell counts of the leaves before
// them: exact when the table's ids run 1, 2, 3, ... without gaps.
std::set<std::int64_t> overwrite_leaves(const std::filesystem::path& path, const std::string& table,
                                        const std::vector<int>& leaves);

// Overwrites one page of an index (its first leaf), so that reads through it fail.
void overwrite_index_leaf(const std::filesystem::path& path, const std::string& index);

}  // namespace support
