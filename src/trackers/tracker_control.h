#pragma once
// TrackerControl: the one shared state of the recorders. It answers, for one Capture, whether
// activity may be recorded and from which second (activity_scope), whether a screenshot may be
// taken (screenshot_scope) and whether the workspace policy of an identity epoch is fresh
// (policy_is_fresh). It holds the pause, the settings snapshot, the task-timer gate, the open
// window interval and the browser recorder.
//
// Created once at start-up (paused) and shared as std::shared_ptr by every recorder thread, the
// loopback server, the sync thread, the tray and the commands. Lock order: the session lock, then
// `update_lock`, `timer`, `window`, `browser`; the key-count gate's lock and `latest_idle`'s are
// innermost. The session lock, `update_lock`, `window` and `browser` may be held across a store
// write, which may never end on a disk that does not answer; `timer` never is: the tray reads it
// on the main loop.
// The settings snapshot is written only by trackers::apply_settings under `update_lock`, between
// two raises of `settings_seq`; readers take no lock and read one atomic at a time.
#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "storage/capture.h"
#include "storage/db_result.h"
#include "trackers/browser/recorder.h"
#include "trackers/key_count_gate.h"
#include "trackers/latest_idle.h"
#include "trackers/timer_gate.h"
#include "trackers/tracked_window.h"
#include "util/clock.h"
#include "util/guarded.h"
#include "util/result.h"

namespace trackers {

inline constexpr const char* kStopTimerBeforeSwitch = "stop the task timer before changing workspaces";

// Nothing before `since` is recorded; `generation` ties open intervals to one timer run.
struct ActivityScope {
  std::uint64_t generation = 0;
  std::int64_t since = 0;

  friend bool operator==(const ActivityScope&, const ActivityScope&) = default;
};

// A screenshot is taken only while the same triple is still produced.
struct ScreenshotScope {
  std::uint64_t settings_seq = 0;
  std::uint64_t generation = 0;
  std::int64_t since = 0;

  friend bool operator==(const ScreenshotScope&, const ScreenshotScope&) = default;
};

struct TrackerControlOptions {
  const util::Clock* clock = &util::system_clock();
  KeyCountGate* key_gate = &KEY_COUNTER;
};

class TrackerControl {
 public:
  static constexpr std::uint64_t kNoPolicyEpoch = std::numeric_limits<std::uint64_t>::max();
  static constexpr std::int64_t kPolicyFreshForS = 120;

  explicit TrackerControl(TrackerControlOptions options = {});
  TrackerControl(const TrackerControl&) = delete;
  TrackerControl& operator=(const TrackerControl&) = delete;

  const util::Clock& clock() const { return *options_.clock; }
  KeyCountGate& key_gate() const { return *options_.key_gate; }

  // Task-timer mode: the running timer's scope for this capture's epoch. Otherwise (personal or
  // "family"): none while paused, else (0, changed_at). None once `ended`. Takes `timer`.
  std::optional<ActivityScope> activity_scope(const storage::Capture& capture) const;
  // Confirmed for `epoch` at most 120 s ago (and not in the future).
  bool policy_is_fresh(std::uint64_t epoch) const;
  std::optional<ScreenshotScope> screenshot_scope(const storage::Capture& capture) const;
  // The running timer, if it belongs to `epoch`.
  std::optional<ActivityTimer> current_activity_timer(std::uint64_t epoch) const;
  std::uint64_t activity_timer_generation() const;
  // Starts (a timer), switches or stops (none) the task timer of a task-timer capture. Before the
  // gate changes, the old run's open interval, key count and browser visit are written. Call under
  // the session lock of `capture.epoch`. "capture workspace changed" outside task-timer mode or for
  // a timer of another epoch; write failures are logged and do not fail the call.
  util::Status set_activity_timer(const storage::Capture& capture, std::optional<ActivityTimer> next);
  // Active seconds in [from, to): the stored rows plus the open interval of this capture's epoch.
  storage::DbResult<std::int64_t> task_active_seconds(const storage::Capture& capture, std::int64_t from,
                                                      std::int64_t to) const;
  // A copy of the interval still open for this capture's epoch, if any.
  std::optional<Interval> open_interval(const storage::Capture& capture) const;

  // Pauses or resumes recording outside task-timer mode; takes `update_lock`. A resume records
  // nothing from before the next second. The key gate's scope bit follows the pause at once, so
  // that no key pressed while paused is counted at the next sample; in task-timer mode the flag is
  // still kept, but that bit belongs to the timer and is left alone.
  void set_paused(bool pause, bool task_timer_mode);

  // The check a workspace switch runs under the session lock (AuthState::store_if): refused while a
  // task timer runs for `epoch`. The function borrows this TrackerControl.
  std::function<util::Status()> workspace_switch_check(std::uint64_t epoch) const;

  // The privacy-app list; written by the settings code only.
  std::vector<std::string> skip_apps() const;
  void set_skip_apps(std::vector<std::string> apps);

  // Locks, in this order.
  mutable std::mutex update_lock;  // serialises writers of the settings snapshot, timer and pause
  mutable util::Guarded<TimerGate> timer;
  mutable util::Guarded<std::optional<TrackedWindow>> window;
  mutable util::Guarded<browser::Recorder> browser;

  std::atomic<std::int64_t> resume_floor;                         // Unix s; earlier visits are not recorded
  std::atomic<std::uint64_t> policy_stamp_epoch{kNoPolicyEpoch};  // epoch of the applied policy
  std::atomic<std::int64_t> policy_confirmed_at{0};               // Unix s of the last fetch; 0 = never
  std::atomic<std::uint64_t> settings_seq{0};                     // odd while the snapshot is written

  // The settings snapshot.
  std::atomic<std::uint64_t> idle_threshold_s{60};
  std::atomic<std::uint64_t> screenshot_interval_s{300};  // before the 5-s minimum
  std::atomic<bool> domain_only{false};
  std::atomic<bool> native_browser_tracking{false};
  std::atomic<bool> capture_screenshots{true};
  std::atomic<bool> all_monitors{false};
  std::atomic<bool> count_keystrokes{true};

  std::atomic<bool> paused{true};  // read only outside task-timer mode; written by set_paused
  // Set once by the orderly end's write of what is open: from then on no scope is given, so that
  // nothing opens again behind that write while a recorder is still in a desktop call.
  std::atomic<bool> ended{false};

  LatestIdle latest_idle;  // written by the activity recorder, read by the tray

 private:
  std::int64_t now() const { return options_.clock->now_unix(); }

  const TrackerControlOptions options_;
  mutable std::shared_mutex skip_apps_mutex_;
  std::vector<std::string> skip_apps_;  // guarded by skip_apps_mutex_
};

}  // namespace trackers
