#include "trackers/key_count_gate.h"

namespace trackers {
namespace {
constexpr std::int64_t kMaxSampleGapMs = 60'000;
}

void KeyCountGate::set_counter_source(CounterSource source) {
  std::lock_guard lock(mutex_);
  counter_ = std::move(source);
}

void KeyCountGate::set(std::uint64_t bit, bool on) {
  std::lock_guard lock(mutex_);
  std::uint64_t next = on ? (gate_ | bit) : (gate_ & ~bit);
  if (next == gate_) return;
  gate_ = next;
  baseline_unix_ms_.reset();
  if (gate_ == kFull) take_baseline_locked();
}

std::uint32_t KeyCountGate::take() {
  std::lock_guard lock(mutex_);
  if (gate_ != kFull) return 0;
  auto previous_count = baseline_count_;
  auto previous_time = baseline_unix_ms_;
  take_baseline_locked();
  if (!previous_time || !baseline_unix_ms_) return 0;
  auto elapsed_ms = *baseline_unix_ms_ - *previous_time;
  // A backwards clock, a long stall or a counter that wrapped or reset counts nothing.
  if (elapsed_ms < 0 || elapsed_ms >= kMaxSampleGapMs || baseline_count_ < previous_count) return 0;
  return baseline_count_ - previous_count;
}

std::uint64_t KeyCountGate::gate() const {
  std::lock_guard lock(mutex_);
  return gate_;
}

void KeyCountGate::take_baseline_locked() {
  baseline_count_ = counter_ ? counter_() : 0;
  if (baseline_count_ == 0)
    baseline_unix_ms_.reset();
  else
    baseline_unix_ms_ = clock_.now_unix_ms();
}

}  // namespace trackers
