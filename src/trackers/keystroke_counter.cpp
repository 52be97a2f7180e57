#include "trackers/keystroke_counter.h"

#include <fmt/format.h>

#include "obs/log.h"

namespace trackers {
namespace {

std::int64_t minute_of(std::int64_t now) {
  const std::int64_t remainder = ((now % 60) + 60) % 60;
  return now - remainder;
}

// Under the session lock.
void keyboard_step(TrackerControl& control, const storage::Capture& capture) {
  std::lock_guard update(control.update_lock);
  auto& gate = control.key_gate();
  if (!control.activity_scope(capture)) {
    gate.set(KeyCountGate::kFreshBit, false);
    return;
  }
  const bool fresh = !capture.non_family_workspace || control.policy_is_fresh(capture.epoch);
  gate.set(KeyCountGate::kFreshBit, fresh);
  if (fresh && control.count_keystrokes.load()) {
    persist_keys(*capture.keeper, gate.take(), control.clock().now_unix());
  }
}

}  // namespace

void keystroke_tick(const RecorderContext& context) {
  auto current = context.captures->try_recording();
  if (!current || !*current) return;
  const storage::Capture& capture = **current;
  (void)context.auth->when_current(capture.epoch, [&] { keyboard_step(*context.control, capture); });
}

void persist_keys(storage::RowKeeper& keeper, std::uint64_t count, std::int64_t now) {
  if (count == 0) return;
  auto added = keeper.record({storage::KeystrokeBucket{minute_of(now), static_cast<std::int64_t>(count)}});
  if (!added) {
    obs::log(obs::Level::warning, "keyboard",
             fmt::format("failed to write keystroke_bucket: {}", added.error().text()));
  }
}

PacedThread start_keyboard(RecorderContext context, util::Clock& clock) {
  return PacedThread(clock, kKeystrokePeriod, [context = std::move(context)] {
    keystroke_tick(context);
    return std::chrono::milliseconds(kKeystrokePeriod);
  });
}

}  // namespace trackers
