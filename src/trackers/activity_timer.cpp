// Task timer switching: the transitions of TrackerControl's timer gate and the flush of the run
// that ends with each of them.
#include <algorithm>
#include <limits>
#include <utility>

#include "trackers/browser/visit_recorder.h"
#include "trackers/keystroke_counter.h"
#include "trackers/tracker_control.h"

namespace trackers {
namespace {

// The open interval of the ending run, cut at now so it never reaches past the switch.
void flush_window(std::optional<TrackedWindow>& slot, const storage::Capture& capture, bool old_is_current,
                  std::uint64_t generation, std::int64_t now) {
  const bool of_this_run =
      old_is_current && slot && slot->capture_epoch == capture.epoch && slot->generation == generation;
  if (!of_this_run) {
    discard_window(slot);
    return;
  }
  auto closed = std::exchange(slot, std::nullopt)->tracker.close();
  if (!closed) return;
  std::int64_t elapsed;
  if (__builtin_sub_overflow(now, closed->ts, &elapsed)) {
    elapsed = now < closed->ts ? std::numeric_limits<std::int64_t>::min()
                               : std::numeric_limits<std::int64_t>::max();
  }
  closed->duration_s = std::min(closed->duration_s, elapsed);
  persist_activity(*capture.db, *closed);
}

}  // namespace

util::Status TrackerControl::set_activity_timer(const storage::Capture& capture,
                                                std::optional<ActivityTimer> next) {
  if (!capture.non_family_workspace || (next && next->epoch != capture.epoch)) {
    return util::err(storage::kCaptureWorkspaceChanged);
  }
  std::lock_guard update(update_lock);
  auto gate = timer.lock();
  if (!gate->running && !next) {
    ++gate->generation;
    return {};
  }
  if (gate->running && next && *gate->running == *next) return {};

  const bool old_is_current = gate->running && gate->running->epoch == capture.epoch;
  const auto now = this->now();
  auto slot = window.lock();
  flush_window(*slot, capture, old_is_current, gate->generation, now);

  const bool fresh = policy_is_fresh(capture.epoch);
  if (old_is_current && fresh && count_keystrokes.load()) persist_keys(*capture.db, key_gate().take(), now);
  if (old_is_current) {
    browser::finish(*browser.lock(), capture, gate->generation, fresh && native_browser_tracking.load(),
                    domain_only.load());
  }

  key_gate().set(KeyCountGate::kFreshBit, false);
  const bool runs = next.has_value();
  gate->replace(std::move(next), now);
  key_gate().set(KeyCountGate::kScopeBit, runs);
  key_gate().set(KeyCountGate::kFreshBit, fresh && runs);
  return {};
}

}  // namespace trackers
