#pragma once
// Reading small files whole, or their first bytes, with plain POSIX calls. An error comes back as
// its text, never as an exception (std::ifstream throws from a failed read() whatever its mask),
// and only a regular file is read: a FIFO or a device would wait, or never end.
#include <cstddef>
#include <filesystem>
#include <string>

#include "util/result.h"

namespace util {

// The whole file; an error when it holds more than `max_bytes`.
Result<std::string> read_small_file(const std::filesystem::path& path, std::size_t max_bytes);

// At most the first `bytes` bytes: fewer when the file is shorter.
Result<std::string> read_file_start(const std::filesystem::path& path, std::size_t bytes);

}  // namespace util
