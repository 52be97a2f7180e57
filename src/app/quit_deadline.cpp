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

}  // namespace

void QuitDeadline::arm(std::chrono::milliseconds bound, int exit_code) {
  std::call_once(armed_, [&] {
    thread_ = std::thread([this, bound, exit_code] {
      std::this_thread::sleep_for(bound);
      expire(bound, exit_code);
    });
  });
}

void QuitDeadline::expire(std::chrono::milliseconds bound, int exit_code) {
  const auto seconds = std::chrono::duration<double>(bound).count();
  if (!restart_wanted_.load()) {
    say(fmt::format("[quit] the end did not finish within {} s: the process ends without the rest\n",
                    seconds));
    ::_exit(exit_code);
  }
  say(fmt::format("[quit] the end did not finish within {} s: the update starts without the rest\n",
                  seconds));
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
