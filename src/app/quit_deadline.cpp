#include "app/quit_deadline.h"

#include <unistd.h>

#include <fmt/format.h>

#include "app/restart.h"

namespace app {
namespace {

// A plain write: the bound may run out during the exit handlers, when the logger's objects may
// already be gone.
void say(const std::string& line) {
  [[maybe_unused]] auto written = ::write(STDERR_FILENO, line.data(), line.size());
}

double seconds(std::chrono::milliseconds bound) {
  return std::chrono::duration<double>(bound).count();
}

}  // namespace

void QuitDeadline::arm(std::chrono::milliseconds bound, std::chrono::milliseconds write_bound,
                       int exit_code) {
  std::call_once(armed_, [&] {
    const auto start = std::chrono::steady_clock::now();
    thread_ = std::thread([this, start, bound, write_bound, exit_code] {
      std::this_thread::sleep_until(start + bound);
      if (written_.load())
        expire(fmt::format("the end did not finish within {} s", seconds(bound)), exit_code);
      std::this_thread::sleep_until(start + write_bound);
      if (written_.load())
        expire(fmt::format("the end did not finish within {} s", seconds(write_bound)), exit_code);
      expire(fmt::format("what was open was not written within {} s", seconds(write_bound)), exit_code);
    });
  });
}

void QuitDeadline::expire(const std::string& why, int exit_code) {
  if (!restart_wanted_.load()) {
    say(fmt::format("[quit] {}: the process ends without the rest\n", why));
    ::_exit(exit_code);
  }
  say(fmt::format("[quit] {}: the update starts without the rest\n", why));
  auto failed = restart_();
  say(fmt::format("[update] {}\n", failed.error()));
  ::_exit(1);
}

QuitDeadline& quit_deadline() {
  // Never destroyed, on purpose: the bound covers the exit handlers that run after main.
  static QuitDeadline* const process = new QuitDeadline(exec_self);
  return *process;
}

}  // namespace app
