#include "support/ipc_process.h"

#include <stdexcept>

namespace support {
namespace {

std::vector<std::string> ipc_argv(const IpcEnvironment& environment) {
  std::vector<std::string> argv = environment.command_prefix;
  argv.push_back(environment.binary.empty() ? orvalune_binary() : environment.binary);
  argv.push_back("--ipc-stdio");
  argv.insert(argv.end(), environment.args.begin(), environment.args.end());
  return argv;
}

}  // namespace

IpcProcess::IpcProcess(const IpcEnvironment& environment)
    : child_(ipc_argv(environment),
             isolated_environment(environment.root, environment.backend_url, environment.extra), -1,
             environment.before_exec) {}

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

std::optional<std::string> IpcProcess::next_line(ChildProcess::Clock::time_point deadline) {
  auto& text = child_.stdout_text();
  // Only the bytes that arrived since the last look are searched: a long answer comes in many reads.
  std::size_t searched = 0;
  auto has_line = [&searched](const std::string& t) {
    bool found = t.find('\n', searched) != std::string::npos;
    searched = t.size();
    return found;
  };
  if (!child_.read_stdout_until(deadline, has_line)) return std::nullopt;
  auto newline = text.find('\n');
  auto line = text.substr(0, newline);
  text.erase(0, newline + 1);
  return line;
}

void IpcProcess::queue(const std::string& line) {
  auto message = nlohmann::ordered_json::parse(line, nullptr, false);
  if (message.is_discarded()) throw std::runtime_error("stdout line is not JSON: " + line);
  (message.contains("event") ? events_ : answers_).push_back(std::move(message));
}

bool IpcProcess::take_line(ChildProcess::Clock::time_point deadline) {
  auto line = next_line(deadline);
  if (!line) return false;
  queue(*line);
  return true;
}

std::optional<std::string> IpcProcess::call_raw(const std::string& cmd, const nlohmann::ordered_json& args,
                                                std::chrono::milliseconds wait) {
  long id = next_id_++;
  send_line(nlohmann::ordered_json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump());
  const std::string prefix = "{\"id\":" + std::to_string(id) + ",";
  auto deadline = ChildProcess::Clock::now() + wait;
  while (auto line = next_line(deadline)) {
    if (line->rfind(prefix, 0) == 0) return line;
    queue(*line);
  }
  return std::nullopt;
}

int IpcProcess::close_and_wait(std::chrono::milliseconds wait) {
  child_.close_stdin();
  return child_.wait_exit(wait);
}

}  // namespace support
