#pragma once
// Sums download chunks and passes them on at most once per interval, so the page gets a bounded
// number of progress events while the reported lengths still add up to every byte received.
#include <chrono>
#include <cstdint>
#include <functional>

namespace update {

class ProgressPacer {
 public:
  using Clock = std::chrono::steady_clock;
  using Emit = std::function<void(std::uint64_t chunk_length)>;

  ProgressPacer(Clock::duration interval, Emit emit, std::function<Clock::time_point()> now = Clock::now)
      : interval_(interval), emit_(std::move(emit)), now_(std::move(now)) {}

  void add(std::uint64_t bytes);
  // Passes on what is still held back (call once the last chunk is in).
  void flush();

 private:
  Clock::duration interval_;
  Emit emit_;
  std::function<Clock::time_point()> now_;
  std::uint64_t pending_ = 0;
  Clock::time_point last_emit_{};
  bool emitted_ = false;
};

}  // namespace update
