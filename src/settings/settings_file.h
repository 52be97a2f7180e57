#pragma once
// "settings.json" on disk: loading once at start-up (with the installation's device id) and
// saving whole through a uniquely named temporary file beside it.
#include <filesystem>

#include "settings/settings.h"
#include "util/result.h"

namespace settings {

// Never fails. A missing file gives the defaults; a file that cannot be read gives the defaults
// and is left alone; a file that cannot be parsed is copied to "<name>.corrupt" before the defaults
// replace it. When `device_id` is not a UUID a fresh one is made and saved at once, unless the
// file could not be read or kept, in which case the id lives in memory only.
Settings load_with_device_id(const std::filesystem::path& path);

// Pretty JSON, flushed, renamed over `path`; on failure `path` is untouched and no temporary
// file is left. Callers serialise saves (the settings lock, or start-up before any thread).
util::Status save(const std::filesystem::path& path, const Settings& settings);

// Where load keeps a copy of a file it could not parse.
std::filesystem::path corrupt_copy_path(const std::filesystem::path& path);

}  // namespace settings
