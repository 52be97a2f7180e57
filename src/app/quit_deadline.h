#pragma once
// The bound on an orderly end: once armed, a quit that is still waiting after `bound` (a request,
// an export or a desktop call that does not come back) ends the process there. What the recorders
// held open is written before it is armed, and a store is as safe as after a kill, so nothing that
// was written is lost; the profile lock goes with the process.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace app {

inline constexpr std::chrono::seconds kQuitBound{5};

class QuitDeadline {
 public:
  QuitDeadline(std::chrono::milliseconds bound, int exit_code);
  ~QuitDeadline();  // the quit finished in time: disarms
  QuitDeadline(const QuitDeadline&) = delete;
  QuitDeadline& operator=(const QuitDeadline&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace app
