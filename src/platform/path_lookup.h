#pragma once
// Finding programs the way a shell does, without a shell.
#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The first executable regular file called `name` in the directories of `path_env` (a PATH
// value). Empty entries (the current directory) are skipped on purpose.
std::optional<std::filesystem::path> find_on_path(std::string_view name, std::string_view path_env);

// The PATH of this process, or the usual default when it is unset.
std::string_view process_path();

}  // namespace platform
