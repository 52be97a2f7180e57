#pragma once
// Our GNOME Shell extension's files: composed for the running shell's version (43 and 44 load an
// init() module, 45 and later an ES module) and for our program's path, the only program the
// extension answers, and written into the user's extensions folder. Writing the files enables
// nothing: the person enables the extension from the permissions screen. The shell reads them at
// login, so a program started from another path is answered only after the next login.
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/result.h"

namespace platform::gnome {

inline constexpr std::string_view kExtensionUuid = "vemtotracking@halvoric.com";

// "$XDG_DATA_HOME/gnome-shell/extensions/<uuid>" (~/.local/share when XDG_DATA_HOME is unset).
std::filesystem::path user_extension_dir();

// File name and content of each file of the extension for shell major version `shell_major`,
// answering the process that runs `program` alone.
std::vector<std::pair<std::string, std::string>> extension_files(int shell_major,
                                                                 const std::filesystem::path& program);

// Writes the files into `dir` (created when missing), each replaced in one step and only when it
// differs; an error text names the file that could not be written.
util::Status install_extension(const std::filesystem::path& dir, int shell_major,
                               const std::filesystem::path& program);

// The major version in a ShellVersion text ("43.9" → 43); 0 when unreadable.
int shell_major_version(std::string_view version);

}  // namespace platform::gnome
