#include "support/ipc_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

namespace support {
namespace {

std::vector<std::string> build_environment(const IpcEnvironment& env) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry; ++entry) {
    std::string text(*entry);
    for (const char* name : {"HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "KORVANE_BACKEND_URL=",
                             "KORVANE_SENTRY_DSN=", "DISPLAY="}) {
      if (text.rfind(name, 0) == 0) text.clear();
    }
    if (!text.empty()) out.push_back(text);
  }
  out.push_back("HOME=" + (env.root / "home").string());
  out.push_back("XDG_DATA_HOME=" + (env.root / "data").string());
  out.push_back("XDG_CONFIG_HOME=" + (env.root / "config").string());
  out.push_back("KORVANE_BACKEND_URL=" + env.backend_url);
  for (const auto& [name, value] : env.extra) out.push_back(name + "=" + value);
  return out;
}

// The executable sits beside the test programs in the build directory.
std::string orvalune_binary() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvalune").string();
}

}  // namespace

IpcProcess::IpcProcess(const IpcEnvironment& environment) {
  std::filesystem::create_directories(environment.root / "home");
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) {
    throw std::runtime_error("pipe failed");
  }
  auto env_strings = build_environment(environment);
  std::vector<std::string> arg_strings{orvalune_binary(), "--ipc-stdio"};
  arg_strings.insert(arg_strings.end(), environment.args.begin(), environment.args.end());

  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    std::vector<char*> argv, envp;
    for (auto& a : arg_strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_.reset(in[1]);
  out_.reset(out[0]);
  err_.reset(err[0]);
  ::fcntl(err_.get(), F_SETFL, O_NONBLOCK);
}

IpcProcess::~IpcProcess() {
  if (exit_status_ || pid_ <= 0) return;
  if (close_and_wait(std::chrono::seconds(10)) == -1) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void IpcProcess::send_line(const std::string& line) {
  std::string text = line + "\n";
  if (::write(in_.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("write to orvalune failed");
  }
}

nlohmann::json IpcProcess::call(const std::string& cmd, const nlohmann::json& args, std::chrono::milliseconds wait) {
  long id = next_id_++;
  send_line(nlohmann::json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump());
  return wait_answer(id, wait);
}

nlohmann::json IpcProcess::wait_answer(const nlohmann::json& id, std::chrono::milliseconds wait) {
  auto deadline = Clock::now() + wait;
  for (;;) {
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
      if ((*it)["id"] == id) {
        auto answer = *it;
        answers_.erase(it);
        return answer;
      }
    }
    if (!next_line(deadline)) throw std::runtime_error("no answer for id " + id.dump() + "; stderr: " + stderr_text());
  }
}

std::optional<nlohmann::json> IpcProcess::wait_event(const std::string& name, std::chrono::milliseconds wait) {
  auto deadline = Clock::now() + wait;
  for (;;) {
    for (auto it = events_.begin(); it != events_.end(); ++it) {
      if ((*it)["event"] == name) {
        auto event = *it;
        events_.erase(it);
        return event;
      }
    }
    if (!next_line(deadline)) return std::nullopt;
  }
}

bool IpcProcess::saw_event(const std::string& name) const {
  for (const auto& event : events_) {
    if (event["event"] == name) return true;
  }
  return false;
}

std::optional<nlohmann::json> IpcProcess::next_line(Clock::time_point deadline) {
  for (;;) {
    auto newline = out_buffer_.find('\n');
    if (newline != std::string::npos) {
      auto line = out_buffer_.substr(0, newline);
      out_buffer_.erase(0, newline + 1);
      auto message = nlohmann::json::parse(line, nullptr, false);
      if (message.is_discarded()) throw std::runtime_error("stdout line is not JSON: " + line);
      (message.contains("event") ? events_ : answers_).push_back(message);
      return message;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    pollfd fd{out_.get(), POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
    char buffer[65536];
    ssize_t n = ::read(out_.get(), buffer, sizeof buffer);
    if (n <= 0) return std::nullopt;
    out_buffer_.append(buffer, static_cast<std::size_t>(n));
  }
}

int IpcProcess::close_and_wait(std::chrono::milliseconds wait) {
  in_.reset();
  return wait_exit(wait);
}

int IpcProcess::wait_exit(std::chrono::milliseconds wait) {
  if (exit_status_) return *exit_status_;
  auto deadline = Clock::now() + wait;
  while (Clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return *exit_status_;
    }
    drain_stderr();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

void IpcProcess::signal(int number) { ::kill(pid_, number); }

void IpcProcess::drain_stderr() {
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(err_.get(), buffer, sizeof buffer)) > 0) err_text_.append(buffer, static_cast<std::size_t>(n));
}

const std::string& IpcProcess::stderr_text() {
  drain_stderr();
  return err_text_;
}

}  // namespace support
