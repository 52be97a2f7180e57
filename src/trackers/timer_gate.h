#pragma once
// The task-timer gate: in task-timer mode only the running timer's time is recorded. Lives in
// TrackerControl::timer; every change raises `generation`, which binds open intervals and visits
// to one timer run.
#include <cstdint>
#include <optional>
#include <string>

namespace trackers {

// A running task timer.
struct ActivityTimer {
  std::string task_id;
  std::uint64_t epoch = 0;         // identity epoch the timer belongs to
  std::int64_t started_at_ms = 0;  // Unix ms of the start

  friend bool operator==(const ActivityTimer&, const ActivityTimer&) = default;
};

struct TimerGate {
  std::optional<ActivityTimer> running;  // none: no timer runs
  std::uint64_t generation = 0;
  std::int64_t floor = 0;  // Unix s; nothing before it is recorded

  // One transition: from now + 1 on, under a new generation, `next` runs (or nothing).
  void replace(std::optional<ActivityTimer> next, std::int64_t now) {
    floor = now + 1;
    ++generation;
    running = std::move(next);
  }
};

}  // namespace trackers
