#pragma once
// Starts the real `orvalune --ipc-stdio` in an isolated profile and talks to it line by line.
#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/child_process.h"

namespace support {

// HOME, XDG_DATA_HOME, XDG_CONFIG_HOME inside `root`; KORVANE_BACKEND_URL as given.
struct IpcEnvironment {
  std::filesystem::path root;
  std::string backend_url = "http://127.0.0.1:9";
  std::map<std::string, std::string> extra;
  std::vector<std::string> args;  // besides --ipc-stdio
  std::string binary;             // empty: the built executable
  // Put before the program, e.g. setpriv to run it as another user.
  std::vector<std::string> command_prefix;
  // Runs in the child just before the program starts (see ChildProcess).
  std::function<void()> before_exec;
};

class IpcProcess {
 public:
  static constexpr std::chrono::seconds kDefaultWait{20};

  explicit IpcProcess(const IpcEnvironment& environment);
  ~IpcProcess();  // closes stdin and waits a while; the child is killed if it hangs

  // Sends a command and waits for its answer line ({"id", "ok", "value" | "error"}).
  nlohmann::ordered_json call(const std::string& cmd,
                              const nlohmann::ordered_json& args = nlohmann::ordered_json::object(),
                              std::chrono::milliseconds wait = kDefaultWait);
  // Sends one raw line (for malformed-input tests).
  void send_line(const std::string& line) { child_.write_stdin(line + "\n"); }
  // Sends a command and returns its answer line as it came, unparsed; nullopt at the deadline.
  std::optional<std::string> call_raw(const std::string& cmd, const nlohmann::ordered_json& args,
                                      std::chrono::milliseconds wait = kDefaultWait);
  nlohmann::ordered_json wait_answer(const nlohmann::ordered_json& id,
                                     std::chrono::milliseconds wait = kDefaultWait);
  // The next event with this name (events seen earlier and not yet taken count).
  std::optional<nlohmann::ordered_json> wait_event(const std::string& name,
                                                   std::chrono::milliseconds wait = kDefaultWait);
  bool saw_event(const std::string& name) const;

  // Closes stdin and waits for the exit status (-1 on timeout).
  int close_and_wait(std::chrono::milliseconds wait = kDefaultWait);
  int wait_exit(std::chrono::milliseconds wait = kDefaultWait) { return child_.wait_exit(wait); }
  void signal(int number) { child_.signal(number); }
  int pid() const { return child_.pid(); }
  const std::string& stderr_text() { return child_.stderr_text(); }
  // Until standard error holds `needle`; false after `wait`.
  bool wait_stderr(const std::string& needle, std::chrono::milliseconds wait = kDefaultWait) {
    return child_.wait_for_stderr(needle, ChildProcess::Clock::now() + wait);
  }

 private:
  // Takes the next complete stdout line into events_ or answers_; false at the deadline.
  bool take_line(ChildProcess::Clock::time_point deadline);
  std::optional<std::string> next_line(ChildProcess::Clock::time_point deadline);
  void queue(const std::string& line);

  ChildProcess child_;
  std::deque<nlohmann::ordered_json> events_;
  std::deque<nlohmann::ordered_json> answers_;
  long next_id_ = 1;
};

}  // namespace support
