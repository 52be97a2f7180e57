#pragma once
// Chrome's status on Linux, by detection only: there is no safe way to read its tabs from
// outside, so an installed and running Chrome is "unavailable".
//
// Only Google Chrome's stable channel counts, as the launchers "google-chrome" and
// "google-chrome-stable". Chromium and the beta, dev and canary channels are other browsers
// with their own identities and do not count.
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/probes.h"

namespace platform {

// The real path of the first Chrome launcher found on `path_env`, symlinks resolved.
std::optional<std::filesystem::path> find_chrome(std::string_view path_env);

// Whether a process under `proc_root` runs an executable from `chrome_dir` (the launcher's
// directory, symlinks resolved) or from a ".../google/chrome/" install.
bool chrome_running(const std::filesystem::path& chrome_dir, const std::filesystem::path& proc_root);

// "not_installed", "not_running" or "unavailable".
BrowserAutomationState chrome_status(std::string_view path_env, const std::filesystem::path& proc_root);

}  // namespace platform
