#include "platform/wlroots/xwayland_windows.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/wlroots/window_cover.h"
#include "util/read_file.h"

// Xlib defines Status as a macro: X headers come after ours.
#include "platform/x11/window_layout.h"
#include "platform/x11/x_connection.h"

namespace platform::wlroots {
namespace {

constexpr std::size_t kMaxCommandLine = 4096;

bool is_process_dir(const std::filesystem::directory_entry& entry) {
  const std::string name = entry.path().filename().string();
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Xwayland is started as "Xwayland :N -rootless ...".
bool is_xwayland_of(const std::string& command_line, std::string_view display) {
  const std::string_view line(command_line);
  const auto program_end = line.find('\0');
  if (program_end == std::string_view::npos) return false;
  const auto program = line.substr(0, program_end);
  if (std::filesystem::path(program).filename() != "Xwayland") return false;
  for (std::size_t start = program_end + 1; start < line.size();) {
    const auto end = std::min(line.find('\0', start), line.size());
    if (line.substr(start, end - start) == display) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

bool xwayland_serves(std::string_view display, const std::filesystem::path& proc_root) {
  if (display.empty()) return false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(proc_root, ec)) {
    if (!is_process_dir(entry)) continue;
    const auto command_line = util::read_file_start(entry.path() / "cmdline", kMaxCommandLine);
    if (command_line && is_xwayland_of(*command_line, display)) return true;
  }
  return false;
}

std::optional<bool> xwayland_pop_up_over(const LayoutRect& box) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !xwayland_serves(display, "/proc")) return false;
  std::string why;
  const auto x = XConnection::open(why);
  const auto pop_ups = x ? drawn_pop_ups(*x) : std::nullopt;
  if (!pop_ups) return std::nullopt;
  return std::ranges::any_of(*pop_ups, [&](const std::pair<Window, Box>& pop_up) {
    const Box& drawn = pop_up.second;
    return boxes_overlap({static_cast<double>(drawn.x), static_cast<double>(drawn.y),
                          static_cast<double>(drawn.width), static_cast<double>(drawn.height)},
                         box);
  });
}

}  // namespace platform::wlroots
