#pragma once
// The process-wide key-count gate: key presses are counted only while three independent bits
// are set (settings allow it, an activity scope exists, and that scope is fresh). Keys are
// never read: only the system's running key-down count is sampled.
//
// Its lock is the innermost lock of the process: callers may hold any other lock, and nothing
// else is locked while it is held (the counter source must only read an atomic).
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include "util/clock.h"

namespace trackers {

class KeyCountGate {
 public:
  static constexpr std::uint64_t kEnabledBit = 1ull << 63;  // effective settings count keys
  static constexpr std::uint64_t kScopeBit = 1ull << 62;    // an activity scope or task timer exists
  static constexpr std::uint64_t kFreshBit = 1ull << 61;    // that scope is fresh for this identity
  static constexpr std::uint64_t kFull = kEnabledBit | kScopeBit | kFreshBit;

  // Reads the system's running key-down count; 0 means there is no counter.
  using CounterSource = std::function<std::uint32_t()>;

  // `clock` must outlive the gate.
  explicit KeyCountGate(const util::Clock& clock = util::system_clock()) : clock_(clock) {}
  KeyCountGate(const KeyCountGate&) = delete;
  KeyCountGate& operator=(const KeyCountGate&) = delete;

  // Installed once by the platform layer; until then the counter reads 0.
  void set_counter_source(CounterSource source);

  // Sets or clears one bit. Any change drops the baseline; reaching the full gate takes a new one.
  void set(std::uint64_t bit, bool on);

  // Key presses since the last sample (0 unless the gate is full), and a new baseline.
  std::uint32_t take();

  std::uint64_t gate() const;

  // The listener of identity changes (AuthStateOptions::on_identity_change): key counting stops
  // until the recorders find a fresh scope for the new identity. The gate must outlive it.
  std::function<void()> identity_listener() {
    return [this] { set(kFreshBit, false); };
  }

 private:
  void take_baseline_locked();

  const util::Clock& clock_;
  mutable std::mutex mutex_;
  CounterSource counter_;
  std::uint64_t gate_ = 0;
  std::uint32_t baseline_count_ = 0;
  std::optional<std::int64_t> baseline_unix_ms_;
};

// The gate of the process.
inline KeyCountGate KEY_COUNTER;

}  // namespace trackers
