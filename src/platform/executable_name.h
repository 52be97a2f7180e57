#pragma once
// The file name of a running process's program, as the process table shows it.
#include <cstdint>
#include <string>

namespace platform {

// The last part of /proc/<pid>/exe's target ("telegram-desktop"), as valid UTF-8; empty when the
// process is gone or not ours to read.
std::string executable_name(std::uint64_t pid);

}  // namespace platform
