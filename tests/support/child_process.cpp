#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace support {

std::string orvalune_binary() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "orvalune").string();
}

namespace {

// What would let the binary reach the developer's screen, buses or network.
constexpr const char* kSealed[] = {"DISPLAY",
                                   "WAYLAND_DISPLAY",
                                   "XAUTHORITY",
                                   "DBUS_SESSION_BUS_ADDRESS",
                                   "AT_SPI_BUS_ADDRESS",
                                   "XDG_RUNTIME_DIR",
                                   "XDG_CURRENT_DESKTOP",
                                   "XDG_SESSION_TYPE",
                                   "XDG_SESSION_DESKTOP",
                                   "DESKTOP_SESSION",
                                   "GNOME_DESKTOP_SESSION_ID",
                                   "KDE_FULL_SESSION",
                                   "http_proxy",
                                   "https_proxy",
                                   "ftp_proxy",
                                   "all_proxy",
                                   "no_proxy",
                                   "HTTP_PROXY",
                                   "HTTPS_PROXY",
                                   "FTP_PROXY",
                                   "ALL_PROXY",
                                   "NO_PROXY"};

bool named(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=';
}

}  // namespace

std::vector<std::string> isolated_environment(const std::filesystem::path& root,
                                              const std::string& backend_url,
                                              const std::map<std::string, std::string>& extra) {
  std::filesystem::create_directories(root / "home");
  std::filesystem::create_directories(root / "proc");
  std::map<std::string, std::string> set = {{"HOME", (root / "home").string()},
                                            {"XDG_DATA_HOME", (root / "data").string()},
                                            {"XDG_CONFIG_HOME", (root / "config").string()},
                                            {"KORVANE_BACKEND_URL", backend_url},
                                            {"NO_AT_BRIDGE", "1"},
                                            // no session bus; unset, GLib would autolaunch one on
                                            // the display that outlives the test
                                            {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
                                            // an empty process table: no browser is running
                                            {"ORVALUNE_PROC_ROOT", (root / "proc").string()}};
  for (const auto& [name, value] : extra) set[name] = value;
  std::vector<std::string> out;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text(*entry);
    const auto dropped = [&](const std::string& name) { return named(text, name); };
    if (std::any_of(std::begin(kSealed), std::end(kSealed), dropped) || named(text, "KORVANE_SENTRY_DSN") ||
        std::any_of(set.begin(), set.end(), [&](const auto& pair) { return dropped(pair.first); }))
      continue;
    out.push_back(text);
  }
  for (const auto& [name, value] : set) out.push_back(name + "=" + value);
  return out;
}

std::pair<std::string, std::string> own_display() {
  const char* display = std::getenv("DISPLAY");
  return {"DISPLAY", display ? display : ""};
}

namespace {

// What nohup or a shell without job control leave ignored, and what the tests send.
void default_quit_signals() {
  for (int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) ::signal(number, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                           int fd3, const std::function<void()>& before_exec) {
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) {
    throw std::runtime_error("pipe failed");
  }
  std::vector<std::string> args = argv, env = environment;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    if (fd3 == 3) ::fcntl(3, F_SETFD, 0);
    if (fd3 >= 0 && fd3 != 3) ::dup2(fd3, 3);
    default_quit_signals();
    if (before_exec) before_exec();
    std::vector<char*> arg_pointers, env_pointers;
    for (auto& a : args) arg_pointers.push_back(a.data());
    arg_pointers.push_back(nullptr);
    for (auto& e : env) env_pointers.push_back(e.data());
    env_pointers.push_back(nullptr);
    ::execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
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

ChildProcess::~ChildProcess() {
  if (exit_status_ || pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

void ChildProcess::write_stdin(const std::string& text) {
  if (::write(in_.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("write to the child failed");
  }
}

bool ChildProcess::read_stdout_once(Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd fd{out_.get(), POLLIN, 0};
    if (::poll(&fd, 1, static_cast<int>(std::min<long>(left, 100))) <= 0) {
      drain_stderr();  // keep the child from blocking on a full stderr pipe
      continue;
    }
    char buffer[65536];
    ssize_t n = ::read(out_.get(), buffer, sizeof buffer);
    if (n <= 0) return false;
    out_text_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
}

bool ChildProcess::wait_for_stderr(const std::string& needle, Clock::time_point deadline) {
  while (stderr_text().find(needle) == std::string::npos) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

int ChildProcess::wait_exit(std::chrono::milliseconds wait) {
  if (exit_status_) return *exit_status_;
  const auto deadline = Clock::now() + wait;
  // Looks at least once, so that a wait of 0 tells whether the child has ended.
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return *exit_status_;
    }
    drain_stderr();
    if (Clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

void ChildProcess::signal(int number) {
  ::kill(pid_, number);
}

void ChildProcess::drain_stderr() {
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(err_.get(), buffer, sizeof buffer)) > 0)
    err_text_.append(buffer, static_cast<std::size_t>(n));
}

const std::string& ChildProcess::stderr_text() {
  drain_stderr();
  return err_text_;
}

std::string free_x_display() {
  for (int n = 100 + ::getpid() % 400;; ++n) {
    const auto number = std::to_string(n);
    if (!std::filesystem::exists("/tmp/.X11-unix/X" + number) &&
        !std::filesystem::exists("/tmp/.X" + number + "-lock"))
      return ":" + number;
  }
}

}  // namespace support
