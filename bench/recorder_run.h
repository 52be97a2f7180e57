#pragma once
// The recorders' CPU cost, shared by the X11 and GNOME benchmarks.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "auth/auth_state.h"
#include "platform/probes.h"
#include "storage/capture_store.h"
#include "support/temp_dir.h"
#include "trackers/activity_tracker.h"
#include "trackers/keystroke_counter.h"
#include "trackers/tracker_control.h"

namespace bench {

inline double cpu_seconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// A figure over its budget is reported with the load it was measured at, and the run goes on: a
// busy machine inflates CPU shares, and the exit status says only whether the benchmark gave its figure.
inline int check_budget(const char* what, double percent, double budget_percent) {
  if (budget_percent > 0 && percent > budget_percent) {
    double load[3] = {0, 0, 0};
    ::getloadavg(load, 3);
    std::printf("%s: over its budget of %.2f %% (measured at load %.2f %.2f %.2f)\n", what, budget_percent,
                load[0], load[1], load[2]);
  }
  return 0;
}

// The recorders as the application runs them on `probes`, in personal mode, not paused, for
// `seconds`; prints what they stored and the process's CPU use.
inline int run_recorders(std::shared_ptr<platform::Probes> probes, int seconds, double budget_percent) {
  support::TempDir profile;
  trackers::KeyCountGate gate;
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

  std::int64_t active_seconds = 0;
  std::int64_t key_presses = 0;
  if (auto capture = captures->try_current(); capture && *capture) {
    auto& db = *(**capture).db;
    if (auto rows = db.activity_between(0, INT64_MAX)) {
      for (const auto& row : *rows) active_seconds += row.duration_s;
    }
    if (auto buckets = db.keystrokes_between(0, INT64_MAX)) {
      for (const auto& bucket : *buckets) key_presses += bucket.count;
    }
  }
  std::printf(
      "recorders: %d s, %lld active seconds and %lld key presses stored (open interval not yet written), "
      "CPU %.3f s = %.3f %% of one core\n",
      seconds, static_cast<long long>(active_seconds), static_cast<long long>(key_presses), cpu, percent);
  return check_budget("recorders", percent, budget_percent);
}

}  // namespace bench
