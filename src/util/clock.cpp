#include "util/clock.h"

namespace util {

std::int64_t SystemClock::now_unix() const {
  return util::now_unix();
}

std::int64_t SystemClock::now_unix_ms() const {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return ms.count() < 0 ? 0 : ms.count();
}

bool SystemClock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  return !wake.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}

Clock& system_clock() {
  static SystemClock clock;
  return clock;
}

std::int64_t now_unix() {
  auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return seconds.count() < 0 ? 0 : seconds.count();
}

std::int64_t FakeClock::now_unix() const {
  std::lock_guard lock(mutex_);
  return unix_ms_ < 0 ? 0 : unix_ms_ / 1000;
}

std::int64_t FakeClock::now_unix_ms() const {
  std::lock_guard lock(mutex_);
  return unix_ms_ < 0 ? 0 : unix_ms_;
}

Clock::Monotonic FakeClock::now_monotonic() const {
  std::lock_guard lock(mutex_);
  return Monotonic(monotonic_);
}

bool FakeClock::sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
  if (stop.stop_requested()) return false;
  advance(duration);
  return true;
}

void FakeClock::advance(std::chrono::milliseconds duration) {
  std::lock_guard lock(mutex_);
  unix_ms_ += duration.count();
  monotonic_ += duration;
}

void FakeClock::set_unix_ms(std::int64_t unix_ms) {
  std::lock_guard lock(mutex_);
  unix_ms_ = unix_ms;
}

}  // namespace util
