#include "support/ipc_process.h"

#include <stdexcept>

namespace support {
namespace {

std::vector<std::string> ipc_argv(const IpcEnvironment& environment) {
  std::vector<std::string> argv{orvalune_binary(), "--ipc-stdio"};
  argv.insert(argv.end(), environment.args.begin(), environment.args.end());
  return argv;
}

}  // namespace

IpcProcess::IpcProcess(const IpcEnvironment& environment)
    : child_(ipc_argv(environment),
             isolated_environment(environment.root, environment.backend_url, environment.extra)) {}

IpcProcess::~IpcProcess() {
  if (!child_.exited()) close_and_wait(std::chrono::seconds(10));
}

nlohmann::ordered_json IpcProcess::call(const std::string& cmd, const nlohmann::ordered_json& args,
                                        std::chrono::milliseconds wait) {
  long id = next_id_++;
  send_line(nlohmann::ordered_json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump());
  return wait_answer(id, wait);
}

nlohmann::ordered_json IpcProcess::wait_answer(const nlohmann::ordered_json& id,
                                               std::chrono::milliseconds wait) {
  auto deadline = ChildProcess::Clock::now() + wait;
  for (;;) {
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
      if ((*it)["id"] == id) {
        auto answer = *it;
        answers_.erase(it);
        return answer;
      }
    }
    if (!take_line(deadline)) {
      throw std::runtime_error("no answer for id " + id.dump() + "; stderr: " + stderr_text());
    }
  }
}

std::optional<nlohmann::ordered_json> IpcProcess::wait_event(const std::string& name,
                                                             std::chrono::milliseconds wait) {
  auto deadline = ChildProcess::Clock::now() + wait;
  for (;;) {
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if ((*it)["event"] == name) {
        auto event = *it;
        events_.erase(it);
        return event;
      }
    }
    if (!take_line(deadline)) return std::nullopt;
  }
}

bool IpcProcess::saw_event(const std::string& name) const {
  for (const auto& event : events_) {
    if (event["event"] == name) return true;
  }
  return false;
}

bool IpcProcess::take_line(ChildProcess::Clock::time_point deadline) {
  auto& text = child_.stdout_text();
  if (!child_.read_stdout_until(deadline,
                                [](const std::string& t) { return t.find('\n') != std::string::npos; })) {
    return false;
  }
  auto newline = text.find('\n');
  auto line = text.substr(0, newline);
  text.erase(0, newline + 1);
  auto message = nlohmann::ordered_json::parse(line, nullptr, false);
  if (message.is_discarded()) throw std::runtime_error("stdout line is not JSON: " + line);
  (message.contains("event") ? events_ : answers_).push_back(std::move(message));
  return true;
}

int IpcProcess::close_and_wait(std::chrono::milliseconds wait) {
  child_.close_stdin();
  return child_.wait_exit(wait);
}

}  // namespace support
