#include "platform/autostart.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "util/atomic_file.h"

namespace platform {
namespace {

constexpr const char* kEntryName = "com.halvoric.vemtotracking.desktop";

std::filesystem::path home_directory() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
    return found->pw_dir;
  return {};
}

// $XDG_CONFIG_HOME when it is an absolute path (the XDG rule), else ~/.config.
std::filesystem::path config_home() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/') return config;
  auto home = home_directory();
  return home.empty() ? home : home / ".config";
}

// An Exec argument, quoted: inside double quotes '"', '`', '$' and '\' take a backslash; '%'
// doubles as a field-code escape; then the string-value escapes double every backslash again.
std::string quote_exec_argument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    switch (c) {
      case '"':
      case '`':
      case '$':
        quoted += "\\\\";
        quoted += c;
        break;
      case '\\':
        quoted += "\\\\\\\\";
        break;
      case '%':
        quoted += "%%";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\r':
        quoted += "\\r";
        break;
      default:
        quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

util::Result<std::filesystem::path> running_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return util::err("read /proc/self/exe: " + error.message());
  return path;
}

}  // namespace

Autostart::Autostart(std::filesystem::path entry_path, std::filesystem::path executable)
    : entry_path_(std::move(entry_path)), executable_(std::move(executable)) {}

Autostart Autostart::for_current_user() {
  auto config = config_home();
  return Autostart(config.empty() ? config : config / "autostart" / kEntryName);
}

util::Status Autostart::enable() const {
  if (entry_path_.empty()) return util::err("no configuration directory (HOME is not set)");
  auto executable =
      executable_.empty() ? running_executable() : util::Result<std::filesystem::path>(executable_);
  if (!executable) return std::move(executable).take_error();
  auto text = autostart_entry(*executable);
  if (auto current = util::read_file(entry_path_); current && *current == text) return {};

  std::error_code error;
  std::filesystem::create_directories(entry_path_.parent_path(), error);
  if (error) return util::err("create " + entry_path_.parent_path().string() + ": " + error.message());
  return util::write_file_atomic(entry_path_, text);
}

util::Status Autostart::disable() const {
  if (entry_path_.empty()) return util::err("no configuration directory (HOME is not set)");
  if (::unlink(entry_path_.c_str()) != 0 && errno != ENOENT)
    return util::err("remove " + entry_path_.string() + ": " + std::strerror(errno));
  return {};
}

std::string autostart_entry(const std::filesystem::path& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=VemtoTracking\n"
         "Exec=" +
         quote_exec_argument(executable.string()) + " " + kAutostartArgument +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool launched_at_login(int argc, const char* const* argv) {
  for (int i = 0; i < argc; ++i) {
    if (argv[i] && std::string_view(argv[i]) == kAutostartArgument) return true;
  }
  return false;
}

}  // namespace platform
