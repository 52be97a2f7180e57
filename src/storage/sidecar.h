#pragma once
#include <filesystem>
#include <string_view>

namespace storage {

// The path with `suffix` appended to its last component, no separator: ("data.db", "-wal")
// gives "data.db-wal".
std::filesystem::path sidecar(const std::filesystem::path& path, std::string_view suffix);

}  // namespace storage
