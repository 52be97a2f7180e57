#pragma once
// A real application window on the test's compositor (gnome_test_window: the program name is both
// the Wayland app id and the X11 class), native Wayland or through XWayland, whose title the test
// can change.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace support {

enum class WindowKind { wayland, xwayland };

class TestWindow {
 public:
  // With a CSS colour ("#ff0000"), the window is that colour alone.
  TestWindow(WindowKind kind, const std::string& name, const std::string& title,
             const std::string& colour = "") {
    int input[2];
    if (::pipe(input) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      if (std::string_view(*e).starts_with("GDK_BACKEND=")) continue;
      env.emplace_back(*e);
    }
    env.push_back(kind == WindowKind::wayland ? "GDK_BACKEND=wayland" : "GDK_BACKEND=x11");
    env.push_back("NO_AT_BRIDGE=1");
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = ORV_TEST_WINDOW;
    std::vector<std::string> args{program, name, title};
    if (!colour.empty()) args.push_back(colour);
    // The compositor's user, where the test runs as root (sway's XWayland lets no other user in);
    // setpriv keeps the process id.
    if (const char* user = std::getenv("ORV_TEST_WINDOW_USER"); user && *user) {
      args.insert(args.begin(),
                  {"/usr/bin/setpriv", std::string("--reuid=") + user, "--regid=nogroup", "--clear-groups"});
    }
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    input_ = input[1];
    if (spawned != 0) throw std::runtime_error("could not start the test window");
  }
  ~TestWindow() {
    ::close(input_);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  pid_t pid() const { return pid_; }
  void set_title(const std::string& title) {
    const std::string line = title + "\n";
    if (::write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      throw std::runtime_error("the test window is gone");
    }
  }

 private:
  pid_t pid_ = 0;
  int input_ = -1;
};

}  // namespace support
