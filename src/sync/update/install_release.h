#pragma once
// Puts a downloaded release in place of the installed executable in one rename, so the file at
// the target is always either the old program or the whole new one.
#include <filesystem>

#include "util/result.h"

namespace update {

// Copies `release` beside `target`, makes it executable (0755), flushes it and renames it over
// `target`. When the target's folder is not writable the install belongs to the system: that is
// refused and nothing is changed.
util::Status install_release(const std::filesystem::path& release, const std::filesystem::path& target);

}  // namespace update
