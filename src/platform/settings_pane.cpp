#include "platform/settings_pane.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/detached_launch.h"

namespace platform {
namespace {

struct DesktopSettings {
  std::string_view desktop;  // lower case
  std::string_view program;
  std::string_view screen_capture_pane;      // empty: no such pane
  std::string_view browser_automation_pane;  // empty: no such pane
};

constexpr std::array<DesktopSettings, 10> DESKTOPS = {{
    {"gnome", "gnome-control-center", "privacy", "applications"},
    {"ubuntu", "gnome-control-center", "privacy", "applications"},
    {"unity", "gnome-control-center", "privacy", "applications"},
    {"budgie", "budgie-control-center", "privacy", "applications"},
    {"kde", "systemsettings", "", ""},
    {"kde", "systemsettings5", "", ""},
    {"xfce", "xfce4-settings-manager", "", ""},
    {"mate", "mate-control-center", "", ""},
    {"x-cinnamon", "cinnamon-settings", "privacy", ""},
    {"lxqt", "lxqt-config", "", ""},
}};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

std::vector<std::vector<std::string>> settings_commands(std::string_view current_desktop, SettingsPane pane) {
  std::vector<std::vector<std::string>> commands;
  while (!current_desktop.empty()) {
    const std::size_t colon = current_desktop.find(':');
    const std::string name = lower(current_desktop.substr(0, colon));
    current_desktop =
        colon == std::string_view::npos ? std::string_view{} : current_desktop.substr(colon + 1);
    for (const DesktopSettings& entry : DESKTOPS) {
      if (entry.desktop != name) continue;
      const std::string_view pane_name =
          pane == SettingsPane::screen_capture ? entry.screen_capture_pane : entry.browser_automation_pane;
      std::vector<std::vector<std::string>> candidates;
      if (!pane_name.empty()) candidates.push_back({std::string(entry.program), std::string(pane_name)});
      candidates.push_back({std::string(entry.program)});
      for (auto& candidate : candidates) {
        if (std::find(commands.begin(), commands.end(), candidate) == commands.end()) {
          commands.push_back(std::move(candidate));
        }
      }
    }
  }
  return commands;
}

util::Status open_settings_pane(SettingsPane pane, std::string_view current_desktop,
                                std::string_view path_env) {
  const auto commands = settings_commands(current_desktop, pane);
  if (commands.empty()) return util::err("no settings application for this desktop");
  util::Status last;
  for (const auto& command : commands) {
    last = launch_detached(command, path_env);
    if (last) return last;
  }
  return last;
}

}  // namespace platform
