// The recorders' CPU cost on a Wayland desktop, run inside a headless sway or KWin session by
// bench/wayland_recorder_cpu.sh. With --recorders-seconds=N: the real activity and keystroke threads
// on the probes the chooser picks for this session, writing to a real store in a temporary
// profile, printing the process's CPU use (--budget-percent=P says when it is above P % of one core).
// With --drive-seconds=N: the user, as a separate process: a new window in front every 3 s
// (Wayland and XWayland in turn) and typing at about 16 keys a second.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/make_probes.h"
#include "platform/wayland/fake_keyboard.h"
#include "platform/wayland/test_window.h"
#include "recorder_run.h"

namespace {

int drive(int seconds) {
  const bool kwin = std::string_view(std::getenv("XDG_CURRENT_DESKTOP")) == "KDE";
  const auto start = std::chrono::steady_clock::now();
  std::unique_ptr<support::TestWindow> window;
  for (int round = 0; std::chrono::steady_clock::now() < start + std::chrono::seconds(seconds); ++round) {
    const auto kind = round % 2 == 0 ? support::WindowKind::wayland : support::WindowKind::xwayland;
    window.reset();
    window = std::make_unique<support::TestWindow>(kind, "orv-bench-" + std::to_string(round % 2),
                                                   "window " + std::to_string(round));
    // About 16 keys a second for 3 s, in bursts of eight.
    for (int burst = 0; burst < 6; ++burst) {
      const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
      if (kwin) {
        support::type_on_kwin({KEY_T, KEY_H, KEY_E, KEY_SPACE, KEY_F, KEY_O, KEY_X, KEY_SPACE});
      } else {
        support::type_with_wtype("the fox ");
      }
      std::this_thread::sleep_until(next);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int recorder_seconds = 0;
  int drive_seconds = 0;
  double budget_percent = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--recorders-seconds=")) recorder_seconds = std::atoi(argv[i] + 20);
    if (arg.starts_with("--drive-seconds=")) drive_seconds = std::atoi(argv[i] + 16);
    if (arg.starts_with("--budget-percent=")) budget_percent = std::atof(argv[i] + 17);
  }
  if (!std::getenv("WAYLAND_DISPLAY") || !std::getenv("XDG_CURRENT_DESKTOP")) {
    std::printf("needs a Wayland session: bench/wayland_recorder_cpu.sh runs it in headless sway and KWin\n");
    return 1;
  }
  if (drive_seconds > 0) return drive(drive_seconds);
  if (recorder_seconds > 0) {
    std::printf("%s: ", std::getenv("XDG_CURRENT_DESKTOP"));
    return bench::run_recorders(platform::make_probes(), recorder_seconds, budget_percent);
  }
  return 0;
}
