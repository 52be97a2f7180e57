#pragma once
// A failure the page names in the person's words although it cannot tell it from the system's
// text (which follows the desktop's language): a folder that refuses new files. Such an error gets
// "[kind] " ahead of its text, which the page keeps as the detail.
#include <filesystem>
#include <string_view>

#include "util/result.h"

namespace commands {

inline constexpr std::string_view kFolderNotWritable = "folder-not-writable";
inline constexpr std::string_view kDataFolderNotWritable = "data-folder-not-writable";

// Whether the system refuses a new file in `folder` now (read-only, no permission, not there, not a
// folder); a probe file is made and removed at once.
bool refuses_new_files(const std::filesystem::path& folder);

// `error` with the kind ahead of it when `folder` refuses new files, else unchanged.
util::Error tag_if_unwritable(std::string_view kind, const std::filesystem::path& folder, util::Error error);

}  // namespace commands
