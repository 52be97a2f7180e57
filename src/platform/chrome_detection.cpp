#include "platform/chrome_detection.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/path_lookup.h"
#include "util/read_file.h"

namespace platform {
namespace {

constexpr std::array<std::string_view, 2> CHROME_LAUNCHERS = {"google-chrome", "google-chrome-stable"};
// An executable's path is no longer than PATH_MAX.
constexpr std::size_t kMaxArgv0Bytes = 4096;

bool is_process_dir(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process's executable, or its argv[0] when the executable link cannot be read.
std::optional<std::filesystem::path> process_executable(const std::filesystem::path& process_dir) {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink(process_dir / "exe", ec);
  if (!ec) return exe;
  auto cmdline = util::read_file_start(process_dir / "cmdline", kMaxArgv0Bytes + 1);
  if (!cmdline) return std::nullopt;
  const std::string argv0 = cmdline->substr(0, cmdline->find('\0'));
  if (argv0.empty() || argv0.front() != '/' || argv0.size() > kMaxArgv0Bytes) return std::nullopt;
  return std::filesystem::path(argv0);
}

bool is_chrome_executable(const std::filesystem::path& exe, const std::filesystem::path& chrome_dir) {
  const std::filesystem::path dir = exe.parent_path();
  if (dir == chrome_dir) return true;
  return dir.filename() == "chrome" && dir.parent_path().filename() == "google";
}

}  // namespace

std::optional<std::filesystem::path> find_chrome(std::string_view path_env) {
  for (std::string_view launcher : CHROME_LAUNCHERS) {
    if (auto found = find_on_path(launcher, path_env)) {
      std::error_code ec;
      std::filesystem::path real = std::filesystem::canonical(*found, ec);
      return ec ? *found : real;
    }
  }
  return std::nullopt;
}

bool chrome_running(const std::filesystem::path& chrome_dir, const std::filesystem::path& proc_root) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(proc_root, ec)) {
    if (!is_process_dir(entry)) continue;
    const auto exe = process_executable(entry.path());
    if (exe && is_chrome_executable(*exe, chrome_dir)) return true;
  }
  return false;
}

BrowserAutomationState chrome_status(std::string_view path_env, const std::filesystem::path& proc_root) {
  const auto chrome = find_chrome(path_env);
  if (!chrome) return BrowserAutomationState::not_installed;
  if (!chrome_running(chrome->parent_path(), proc_root)) return BrowserAutomationState::not_running;
  return BrowserAutomationState::unavailable;
}

}  // namespace platform
