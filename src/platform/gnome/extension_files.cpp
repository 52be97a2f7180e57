#include "platform/gnome/extension_files.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

#include "gnome_extension_parts.h"
#include "util/app_paths.h"
#include "util/atomic_file.h"

namespace platform::gnome {
namespace {

constexpr int kFirstEsmShell = 45;
// The newest major version our ES module was tried with; a newer running shell is listed too.
constexpr int kNewestKnownShell = 48;

// Every major version that loads the same module form, so that an upgrade within the form keeps
// the extension running (the shell refuses files that do not list its version).
nlohmann::ordered_json shell_versions(int shell_major) {
  const bool esm = shell_major >= kFirstEsmShell;
  const int first = esm ? kFirstEsmShell : 43;
  const int last = esm ? std::max(shell_major, kNewestKnownShell) : kFirstEsmShell - 1;
  auto versions = nlohmann::ordered_json::array();
  for (int major = first; major <= last; ++major) versions.push_back(std::to_string(major));
  return versions;
}

void replace_once(std::string& text, std::string_view marker, const std::string& by) {
  const auto at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), by);
}

// The module form's wrapper around the parts, the program put in as a JavaScript string (JSON's
// strings are JavaScript's; a byte that is not UTF-8 becomes U+FFFD and matches no program).
std::string extension_js(std::string_view wrapper, const std::filesystem::path& program) {
  std::string text(wrapper);
  std::string parts;
  for (const auto part : {k_top_bar_js, k_tracker_check_js, k_window_frames_js, k_reporter_js})
    parts.append(part).append("\n");
  replace_once(text, "@REPORTER@", parts);
  replace_once(
      text, "'@PROGRAM@'",
      nlohmann::json(program.string()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return text;
}

// The top-bar icon's images, as the tray draws them: a circle crossed by a heartbeat line.
std::string icon_svg(std::string_view colour) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" width="44" height="44" viewBox="0 0 44 44">)"
         R"(<g fill="none" stroke=")" +
         std::string(colour) +
         R"(" stroke-width="3" stroke-linecap="round" stroke-linejoin="round">)"
         R"(<circle cx="22" cy="22" r="19"/><polyline points="4,23 14,23 18,13 24,33 28,19 31,23 40,23"/>)"
         "</g></svg>\n";
}

std::string metadata(int shell_major) {
  nlohmann::ordered_json meta;
  meta["uuid"] = kExtensionUuid;
  meta["name"] = "VemtoTracking window reporter";
  meta["description"] =
      "Tells VemtoTracking, and nobody else, which window is in front: its application, title and "
      "process. Needed for time tracking on GNOME Wayland sessions. Shows VemtoTracking's icon in the "
      "top bar where no tray does.";
  meta["shell-version"] = shell_versions(shell_major);
  meta["version"] = 1;
  return meta.dump(2) + "\n";
}

}  // namespace

std::filesystem::path user_extension_dir() {
  // The application's data folder sits in the XDG data home, beside the shell's own.
  return util::app_data_dir().parent_path() / "gnome-shell" / "extensions" / std::string(kExtensionUuid);
}

std::vector<std::pair<std::string, std::string>> extension_files(int shell_major,
                                                                 const std::filesystem::path& program) {
  return {{"metadata.json", metadata(shell_major)},
          {"extension.js", extension_js(shell_major >= kFirstEsmShell ? k_esm_js : k_legacy_js, program)},
          {"tracking.svg", icon_svg("#31AF5E")},
          {"idle.svg", icon_svg("#E0A400")},
          {"paused.svg", icon_svg("#E1483E")}};
}

util::Status install_extension(const std::filesystem::path& dir, int shell_major,
                               const std::filesystem::path& program) {
  std::error_code made;
  std::filesystem::create_directories(dir, made);
  if (made) return util::err("create " + dir.string() + ": " + made.message());
  for (const auto& [name, content] : extension_files(shell_major, program)) {
    const auto path = dir / name;
    if (auto current = util::read_file(path); current && *current == content) continue;
    if (auto written = util::write_file_atomic(path, content, {.mode = 0644}); !written)
      return util::err("write " + path.string() + ": " + written.error());
  }
  return {};
}

int shell_major_version(std::string_view version) {
  int major = 0;
  const auto [end, error] = std::from_chars(version.data(), version.data() + version.size(), major);
  if (error != std::errc() || (end != version.data() + version.size() && *end != '.')) return 0;
  return major;
}

}  // namespace platform::gnome
