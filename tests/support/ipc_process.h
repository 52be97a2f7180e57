#pragma once
// Starts the real `orvalune --ipc-stdio` in an isolated profile and talks to it line by line.
#include <sys/types.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "util/unique_fd.h"

namespace support {

// HOME, XDG_DATA_HOME, XDG_CONFIG_HOME inside `root`; KORVANE_BACKEND_URL as given.
struct IpcEnvironment {
  std::filesystem::path root;
  std::string backend_url = "http://127.0.0.1:9";
  std::map<std::string, std::string> extra;
  std::vector<std::string> args;  // besides --ipc-stdio
};

class IpcProcess {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kDefaultWait{20};

  explicit IpcProcess(const IpcEnvironment& environment);
  ~IpcProcess();  // closes stdin, waits a while, then kills
  IpcProcess(const IpcProcess&) = delete;
  IpcProcess& operator=(const IpcProcess&) = delete;

  // Sends a command and waits for its answer line ({"id", "ok", "value" | "error"}).
  nlohmann::json call(const std::string& cmd, const nlohmann::json& args = nlohmann::json::object(),
                      std::chrono::milliseconds wait = kDefaultWait);
  // Sends one raw line (for malformed-input tests).
  void send_line(const std::string& line);
  // The next line that is an answer with this id.
  nlohmann::json wait_answer(const nlohmann::json& id, std::chrono::milliseconds wait = kDefaultWait);
  // The next event with this name (events seen earlier and not yet taken count).
  std::optional<nlohmann::json> wait_event(const std::string& name, std::chrono::milliseconds wait = kDefaultWait);
  bool saw_event(const std::string& name) const;

  // Closes stdin and waits for the exit status (-1 on timeout).
  int close_and_wait(std::chrono::milliseconds wait = kDefaultWait);
  // Waits for the process to end by itself (e.g. a second instance).
  int wait_exit(std::chrono::milliseconds wait = kDefaultWait);
  void signal(int number);
  pid_t pid() const { return pid_; }
  const std::string& stderr_text();

 private:
  std::optional<nlohmann::json> next_line(Clock::time_point deadline);
  void drain_stderr();

  pid_t pid_ = -1;
  util::UniqueFd in_, out_, err_;
  std::string out_buffer_, err_text_;
  std::deque<nlohmann::json> events_;
  std::deque<nlohmann::json> answers_;
  std::optional<int> exit_status_;
  long next_id_ = 1;
};

}  // namespace support
