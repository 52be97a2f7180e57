// Task timer switching: the transitions of TrackerControl's timer gate and the flush of the run
// that ends with each of them.
#include "trackers/browser/visit_recorder.h"
#include "trackers/keystroke_counter.h"
#include "trackers/open_records.h"
#include "trackers/tracker_control.h"

namespace trackers {

util::Status TrackerControl::set_activity_timer(const storage::Capture& capture,
                                                std::optional<ActivityTimer> next) {
  if (!capture.non_family_workspace || (next && next->epoch != capture.epoch)) {
    return util::err(storage::kCaptureWorkspaceChanged);
  }
  // `update_lock` keeps the gate still while the old run is written; the timer lock is taken only
  // to read and to change it, so that its readers (the tray on the main loop) never wait on a store.
  std::lock_guard update(update_lock);
  const auto [running, generation] = [&] {
    auto gate = timer.lock();
    if (!gate->running && !next) ++gate->generation;
    return std::pair(gate->running, gate->generation);
  }();
  if (!running && !next) return {};
  if (running && next && *running == *next) return {};

  const bool old_is_current = running && running->epoch == capture.epoch;
  const auto now = this->now();
  flush_window(*window.lock(), capture, old_is_current, generation, now);

  const bool fresh = policy_is_fresh(capture.epoch);
  if (old_is_current && fresh && count_keystrokes.load())
    persist_keys(*capture.keeper, key_gate().take(), now);
  if (old_is_current) {
    browser::finish(*browser.lock(), capture, generation, fresh && native_browser_tracking.load(),
                    domain_only.load());
  }

  key_gate().set(KeyCountGate::kFreshBit, false);
  const bool runs = next.has_value();
  timer.lock()->replace(std::move(next), now);
  key_gate().set(KeyCountGate::kScopeBit, runs);
  key_gate().set(KeyCountGate::kFreshBit, fresh && runs);
  return {};
}

}  // namespace trackers
