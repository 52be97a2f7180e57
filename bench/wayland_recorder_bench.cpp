// The recorders' CPU cost on a Wayland desktop, run inside a headless sway or KWin session by
// bench/wayland_recorder_cpu.sh. With --recorders-seconds=N: the real activity and keystroke threads
// on the probes the chooser picks for this session, writing to a real store in a temporary
// profile, printing the process's CPU use (--budget-percent=P fails above P % of one core).
// With --drive-seconds=N: the user, as a separate process: a new window in front every 3 s
// (Wayland and XWayland in turn) and typing at about 16 keys a second.
#include <sys/resource.h>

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
#include "support/temp_dir.h"
#include "trackers/activity_tracker.h"
#include "trackers/keystroke_counter.h"
#include "trackers/tracker_control.h"

namespace {

double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int run_recorders(int seconds, double budget_percent) {
  support::TempDir profile;
  trackers::KeyCountGate gate;
  std::shared_ptr<platform::Probes> probes = platform::make_probes();
  gate.set_counter_source([probes] { return probes->key_down_count(); });
  gate.set(trackers::KeyCountGate::kEnabledBit, true);
  auto auth = auth::AuthState::load(
      profile.path() / "session.json", /*personal=*/true, "http://127.0.0.1:9",
      {.hosted_backend = [] { return false; }, .on_identity_change = gate.identity_listener()});
  auto captures = std::make_shared<storage::CaptureStore>(profile.path(), auth);
  auto control =
      std::make_shared<trackers::TrackerControl>(trackers::TrackerControlOptions{.key_gate = &gate});
  control->paused = false;
  const trackers::RecorderContext context{auth, captures, control, probes};

  const auto start = std::chrono::steady_clock::now();
  const double cpu_at_start = cpu_seconds();
  {
    auto activity = trackers::start_activity(context);
    auto keyboard = trackers::start_keyboard(context);
    std::this_thread::sleep_until(start + std::chrono::seconds(seconds) + std::chrono::milliseconds(500));
  }
  const double cpu = cpu_seconds() - cpu_at_start;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double percent = 100.0 * cpu / wall;
  std::int64_t rows = 0;
  if (auto capture = captures->try_current(); capture && *capture) {
    if (auto stored = (**capture).db->activity_between(0, INT64_MAX))
      rows = static_cast<std::int64_t>(stored->size());
  }
  std::printf("%s recorders: %d s, %lld activity rows stored, CPU %.3f s = %.3f %% of one core\n",
              std::getenv("XDG_CURRENT_DESKTOP"), seconds, static_cast<long long>(rows), cpu, percent);
  if (budget_percent > 0 && percent > budget_percent) {
    std::printf("recorders: above the budget of %.2f %%\n", budget_percent);
    return 1;
  }
  return 0;
}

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
    return 0;
  }
  if (drive_seconds > 0) return drive(drive_seconds);
  if (recorder_seconds > 0) return run_recorders(recorder_seconds, budget_percent);
  return 0;
}
