#pragma once
// A child process with pipes on its three standard streams, for tests that drive the real binary.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/unique_fd.h"

namespace support {

// The built executable, beside the test programs in the build directory.
std::string orvalune_binary();

// The environment of an isolated profile: HOME, XDG_DATA_HOME, XDG_CONFIG_HOME under `root` and the
// backend URL, sealed from the developer's desktop: no display, no session bus (nor an autolaunched
// one) or accessibility bus, no desktop hints, no proxy; Chrome detection looks at an empty process table.
// `extra` adds or overrides variables (a test that starts its own display or bus passes it here); the rest of
// the test's environment is kept.
std::vector<std::string> isolated_environment(const std::filesystem::path& root,
                                              const std::string& backend_url,
                                              const std::map<std::string, std::string>& extra);

// An X display name (":N") that no server uses now, for a test that starts one of its own.
std::string free_x_display();

// {"DISPLAY", ...} of the display this test program runs under (its own Xvfb), for `extra`.
std::pair<std::string, std::string> own_display();

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // `fd3`, when given, is the child's file descriptor 3 (the window's test page port); `before_exec`
  // runs in the child just before the program starts (async-signal-safe calls only). The child
  // starts with the quit signals at their default actions and none blocked, whatever the test
  // inherited (nohup, a shell's background job).
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               int fd3 = -1, const std::function<void()>& before_exec = {});
  ~ChildProcess();  // kills the child if it still runs
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void write_stdin(const std::string& text);
  void close_stdin() { in_.reset(); }
  // Reads what standard output has until the deadline or until `more` returns false.
  // Returns false when the deadline passed or the stream ended first.
  template <class Predicate>
  bool read_stdout_until(Clock::time_point deadline, Predicate done) {
    while (!done(out_text_)) {
      if (!read_stdout_once(deadline)) return false;
    }
    return true;
  }
  std::string& stdout_text() { return out_text_; }
  // Waits until standard error holds `needle`; false at the deadline.
  bool wait_for_stderr(const std::string& needle, Clock::time_point deadline);
  const std::string& stderr_text();

  // Exit status, 128+signal when killed, -1 on timeout.
  int wait_exit(std::chrono::milliseconds wait);
  bool exited() const { return exit_status_.has_value(); }
  void signal(int number);
  pid_t pid() const { return pid_; }

 private:
  bool read_stdout_once(Clock::time_point deadline);
  void drain_stderr();

  pid_t pid_ = -1;
  util::UniqueFd in_, out_, err_;
  std::string out_text_, err_text_;
  std::optional<int> exit_status_;
};

}  // namespace support
