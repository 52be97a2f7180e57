#include "app/stdio_mode.h"

#include <unistd.h>

#include "app/application.h"
#include "app/headless_platform.h"
#include "app/ipc_stdio.h"
#include "app/quit_deadline.h"
#include "app/restart.h"
#include "app/signal_watch.h"
#include "app/stdin_reader.h"
#include "app/stdout_channel.h"
#include "app/test_controls.h"
#include "obs/log.h"
#include "util/queue_loop.h"

namespace app {
namespace {

// Up to the end of the loop; what the application holds goes on return, the profile lock last.
int run_headless(StdoutChannel& out) {
  util::QueueLoop loop;
  Application application(loop, launched_at_login());
  ProbeOverrides* probes = nullptr;
  application.wrap_probes([&probes](std::shared_ptr<platform::Probes> inner) {
    auto wrapped = std::make_shared<ProbeOverrides>(std::move(inner));
    probes = wrapped.get();
    return wrapped;
  });
  application.events().attach(out);
  // The end starts on the watcher; the loop ends after the requests already in.
  SignalWatch signals([&application] {
    application.start_ending(0);
    application.loop().post([&application] { application.quit(0); });
  });
  if (auto exit_code = application.setup()) return *exit_code;
  application.show_window_unless_hidden();

  HeadlessPlatform platform([&application] {
    quit_deadline().restart_at_end();
    application.loop().post([&application] { application.quit(0); });
    return util::Status{};
  });
  commands::ShellOperations shell(platform, &application.updater_operations());
  IpcStdio ipc(out, application.dispatcher(), shell);
  add_test_controls(ipc, application, *probes);
  StdinReader reader(
      [&](std::string line) {
        application.loop().post([&ipc, line = std::move(line)] { ipc.handle_line(line); });
      },
      [&] { application.loop().post([&application] { application.quit(0); }); });

  out.emit("ipc-ready", nlohmann::ordered_json{{"pid", ::getpid()}});
  int exit_code = application.loop().run();
  application.wind_down(exit_code);
  return exit_code;
}

}  // namespace

int run_stdio() {
  StdoutChannel out;
  const int exit_code = run_headless(out);
  if (!quit_deadline().restarts_at_end()) return exit_code;
  auto failed = exec_self();
  obs::log(obs::Level::error, "update", failed.error());
  return 1;
}

}  // namespace app
