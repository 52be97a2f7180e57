#include "platform/detached_launch.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/path_lookup.h"
#include "util/unique_fd.h"

namespace platform {
namespace {

util::Error start_error(const std::string& program, std::string_view reason) {
  return util::err("failed to start " + program + ": " + std::string(reason));
}

// Runs in the forked children: only async-signal-safe calls from here on.
[[noreturn]] void run_grandchild(const char* program, char* const* argv, int report_fd) {
  const pid_t grandchild = ::fork();
  if (grandchild < 0) {
    const int error = errno;
    (void)!::write(report_fd, &error, sizeof error);
    ::_exit(1);
  }
  if (grandchild > 0) ::_exit(0);
  ::setsid();
  ::execv(program, argv);
  const int error = errno;
  (void)!::write(report_fd, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

util::Status launch_detached(const std::vector<std::string>& argv, std::string_view path_env) {
  if (argv.empty()) return util::err("failed to start: no program");
  const auto program = find_on_path(argv.front(), path_env);
  if (!program) return start_error(argv.front(), "not found");

  std::vector<char*> c_argv;
  for (const std::string& arg : argv) c_argv.push_back(const_cast<char*>(arg.c_str()));
  c_argv.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return start_error(argv.front(), std::strerror(errno));
  util::UniqueFd read_end(fds[0]);
  util::UniqueFd write_end(fds[1]);

  // The middle child exits at once, so the program is adopted by init and never becomes ours
  // to reap; the close-on-exec pipe tells us whether exec succeeded.
  const pid_t child = ::fork();
  if (child < 0) return start_error(argv.front(), std::strerror(errno));
  if (child == 0) run_grandchild(program->c_str(), c_argv.data(), write_end.get());
  write_end.reset();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }

  int exec_error = 0;
  ssize_t got = 0;
  do {
    got = ::read(read_end.get(), &exec_error, sizeof exec_error);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof exec_error))
    return start_error(argv.front(), std::strerror(exec_error));
  return {};
}

}  // namespace platform
