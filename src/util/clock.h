#pragma once
// The clock seam: every loop asks a Clock for the time and for its waits, so tests drive
// loops tick by tick with a FakeClock and no real sleeping.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

namespace util {

class Clock {
 public:
  using Monotonic = std::chrono::steady_clock::time_point;

  virtual ~Clock() = default;
  virtual std::int64_t now_unix() const = 0;  // whole seconds, 0 before 1970
  virtual std::int64_t now_unix_ms() const = 0;
  virtual Monotonic now_monotonic() const = 0;
  // Waits for `duration` or until a stop is requested; returns false when stopped.
  virtual bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) = 0;
};

class SystemClock final : public Clock {
 public:
  std::int64_t now_unix() const override;
  std::int64_t now_unix_ms() const override;
  Monotonic now_monotonic() const override { return std::chrono::steady_clock::now(); }
  bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override;
};

// The process's real clock.
Clock& system_clock();

// Wall time in whole Unix seconds from the system clock; 0 when it reads before 1970.
std::int64_t now_unix();

// A clock that moves only when told to. sleep_for advances it by the requested time at once.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(std::int64_t start_unix_ms = 1'700'000'000'000) : unix_ms_(start_unix_ms) {}

  std::int64_t now_unix() const override;
  std::int64_t now_unix_ms() const override;
  Monotonic now_monotonic() const override;
  bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override;

  void advance(std::chrono::milliseconds duration);
  void set_unix_ms(std::int64_t unix_ms);

 private:
  mutable std::mutex mutex_;
  std::int64_t unix_ms_;
  std::chrono::milliseconds monotonic_{0};
};

}  // namespace util
