// The quit bound in a child process of its own, as it ends the whole process.
#include "app/quit_deadline.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct Ended {
  int exit_code = -1;  // -1: killed, or still running after 20 s
  std::string log;
};

// Runs `body` in a child process and reads back its standard error until it ends.
Ended run_in_child(const std::function<void()>& body) {
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(err[1], STDERR_FILENO);
    body();
    ::_exit(99);
  }
  ::close(err[1]);
  Ended ended;
  char buffer[4096];
  for (;;) {
    pollfd ready{.fd = err[0], .events = POLLIN, .revents = 0};
    if (::poll(&ready, 1, 20000) <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    const ssize_t n = ::read(err[0], buffer, sizeof buffer);
    if (n <= 0) break;
    ended.log.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) ended.exit_code = WEXITSTATUS(status);
  return ended;
}

// An exit handler that never returns, as a display library's close does on a frozen server.
void hang_in_an_exit_handler() {
  std::atexit([] {
    for (;;) ::pause();
  });
  std::exit(0);
}

}  // namespace

// The bound outlives main: it ends a process stuck in its exit handlers with the code of the end,
// says what did not finish, and a later arming does not move it. While what was open is still being
// written it waits for the longer bound; a write that never ends is cut there too.
TEST(QuitDeadline, EndsAProcessStuckInItsExitHandlersAndSaysWhatDidNotFinish) {
  struct Case {
    const char* name;
    std::chrono::milliseconds written_after;  // negative: never
    std::string log;
  };
  const Case cases[] = {
      {"written at once", 0ms,
       "[quit] the end did not finish within 0.2 s: the process ends without the rest\n"},
      {"written after the bound", 300ms,
       "[quit] the end did not finish within 0.6 s: the process ends without the rest\n"},
      {"never written", -1ms,
       "[quit] what was open was not written within 0.6 s: the process ends without the rest\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ended = run_in_child([&] {
      auto* deadline = new app::QuitDeadline([] { return util::Status{}; });
      deadline->arm(200ms, 600ms, 3);
      deadline->arm(60s, 60s, 4);
      if (c.written_after >= 0ms) {
        std::this_thread::sleep_for(c.written_after);
        deadline->open_records_written();
      }
      hang_in_an_exit_handler();
    });
    EXPECT_EQ(ended.exit_code, 3) << ended.log;
    EXPECT_EQ(ended.log, c.log);
  }
}

// An update's restart is kept when the bound runs out; a restart that cannot start is logged.
TEST(QuitDeadline, KeepsAnUpdatesRestartWhenItRunsOut) {
  struct Case {
    const char* name;
    std::function<util::Status()> restart;
    int exit_code;
    std::string log;
  };
  const Case cases[] = {
      {"restarts",
       [] {
         ::_exit(42);
         return util::Status{};
       },
       42, "[quit] the end did not finish within 0.2 s: the update starts without the rest\n"},
      {"cannot restart", [] { return util::Status(util::err("restart failed: no such file")); }, 1,
       "[quit] the end did not finish within 0.2 s: the update starts without the rest\n"
       "[update] restart failed: no such file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto ended = run_in_child([&] {
      auto* deadline = new app::QuitDeadline(c.restart);
      deadline->restart_at_end();
      deadline->arm(200ms, 200ms, 0);
      deadline->open_records_written();
      hang_in_an_exit_handler();
    });
    EXPECT_EQ(ended.exit_code, c.exit_code) << ended.log;
    EXPECT_EQ(ended.log, c.log);
  }
}
