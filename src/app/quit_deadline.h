#pragma once
// The bound on an orderly end, counted from its start (the signal, the Quit, the end of input): it
// covers writing what the recorders held open (a store on a network home whose server stopped does
// not answer), joining threads, commands in flight, closing the store, and the exit handlers after
// main (a display library's closing call waits on its server for ever when the server is frozen).
// It is never disarmed: the process ends within the bound or the bound ends it, saying so in the
// log; an update's restart then starts the new program all the same. A store is as safe as after a
// kill, and the profile lock goes with the process image.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "util/result.h"

namespace app {

// The end's bound, and the longer one it gets while what was open is still being written (behind a
// long transaction, say).
inline constexpr std::chrono::seconds kQuitBound{5};
inline constexpr std::chrono::seconds kOpenRecordsBound{10};

class QuitDeadline {
 public:
  // `restart` replaces the process image with the new program; it returns only when it cannot.
  explicit QuitDeadline(std::function<util::Status()> restart) : restart_(std::move(restart)) {}
  // Lives until the process ends: its thread must outlive main's return.
  ~QuitDeadline() = delete;
  QuitDeadline(const QuitDeadline&) = delete;
  QuitDeadline& operator=(const QuitDeadline&) = delete;

  // From any thread, as the end starts: the process has `bound` from now to end, or `write_bound`
  // when what was open is not written by then. Only the first call arms it.
  void arm(std::chrono::milliseconds bound, std::chrono::milliseconds write_bound, int exit_code);
  // What the recorders held open is written (or there was nothing to write).
  void open_records_written() { written_.store(true); }
  // The end is an installed update's: the new program starts when the process ends.
  void restart_at_end() { restart_wanted_.store(true); }
  bool restarts_at_end() const { return restart_wanted_.load(); }

 private:
  [[noreturn]] void expire(const std::string& why, int exit_code);

  std::function<util::Status()> restart_;
  std::atomic<bool> restart_wanted_{false};
  std::atomic<bool> written_{false};
  std::once_flag armed_;
  std::thread thread_;
};

// The process's own, restarting with exec_self.
QuitDeadline& quit_deadline();

}  // namespace app
