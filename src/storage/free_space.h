#pragma once
// Room on the file system of a store's folder, for work that would otherwise fill it.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace storage {

// Bytes an unprivileged writer may still use on the file system holding `dir`; none when that
// cannot be told.
std::optional<std::uint64_t> free_bytes(const std::filesystem::path& dir);

}  // namespace storage
