#pragma once
// The per-user application-data directory, named after the bundle identifier.
#include <filesystem>

#include "util/result.h"

namespace util {

// "$XDG_DATA_HOME/com.halvoric.vemtotracking", or "~/.local/share/..." when XDG_DATA_HOME is
// unset, empty or relative (as the XDG base-directory rules say).
std::filesystem::path app_data_dir();

// "$XDG_RUNTIME_DIR/com.halvoric.vemtotracking": the login's own folder, in memory and removed when
// the login ends; empty when XDG_RUNTIME_DIR is unset, empty or relative.
std::filesystem::path runtime_dir();

// Creates `dir` (and its parents) and makes it private to the user (mode 0700), also when it
// already existed with a wider mode: it holds tokens and captured screens.
util::Status ensure_private_dir(const std::filesystem::path& dir);

// ensure_private_dir(app_data_dir()), returning the directory.
util::Result<std::filesystem::path> ensure_app_data_dir();

}  // namespace util
