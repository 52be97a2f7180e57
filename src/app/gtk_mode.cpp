#include "app/gtk_mode.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include "app/application.h"
#include "app/display_wait.h"
#include "app/page_release.h"
#include "app/quit_deadline.h"
#include "app/restart.h"
#include "app/signal_watch.h"
#include "build_config.h"
#include "obs/log.h"
#include "shell/activation_token.h"
#include "shell/application_id.h"
#include "shell/close_notice.h"
#include "shell/display_loss_watch.h"
#include "shell/gtk_loop.h"
#include "shell/gtk_platform.h"
#include "shell/main_window.h"
#include "shell/session_bus.h"
#include "shell/tray_host_watch.h"
#include "shell/tray_indicator.h"
#include "shell/web_bridge.h"
#include "shell/web_view_factory.h"

#if ORV_TEST_SEAMS
#include "app/test_page_hookup.h"
#endif

namespace app {
namespace {

// The program on an open display, up to the end of its loop; what it holds goes on return, the
// profile lock last.
int run_on_display(std::optional<int> test_page_fd, const std::string& activation_token) {
  shell::GtkLoop loop;
  Application application(loop, launched_at_login());
  application.set_activation_token(activation_token);
  // On the watcher: the end starts even while the main thread waits on a display that does not answer.
  SignalWatch signals([&application] { application.quit(0); });
  if (auto exit_code = application.setup()) return *exit_code;
  shell::SessionBus session_bus;  // before the tray reaches the bus
  // The display going away is the end of the desktop session, not a failure.
  shell::DisplayLossWatch display_loss([&application] {
    obs::log(obs::Level::info, "quit", "the display closed with the desktop session: recording stops");
    application.wind_down(0);
    ::_exit(0);
  });

  shell::MainWindow window(application.window(), application.app_data_dir(),
                           [&application] { application.quit(0); });
  shell::CloseNotice close_notice(application.window(), [&application](bool shown) {
    application.events().emit("close-notice", nlohmann::ordered_json{{"shown", shown}});
  });
  window.on_close([&close_notice] { close_notice.close(); });
  const auto probes = application.state().probes;
  shell::TrayHostWatch tray_host(probes->status_icon(),
                                 [&close_notice](bool visible) { close_notice.set_icon_visible(visible); });
  window.after_present([probes] { probes->activate_own_window(); });
  shell::GtkPlatform platform(window, [&application] {
    quit_deadline().restart_at_end();
    application.quit(0);
    return util::Status{};
  });
  auto indicator =
      shell::TrayIndicator::create([&application](const std::string& id) { application.tray().click(id); });
  if (!indicator) {
    obs::log(obs::Level::error, "startup", "cannot build the tray: " + indicator.error());
    return 1;
  }
  application.tray().attach(indicator->get());
  session_bus.on_gone([&application] { application.tray().attach(nullptr); });
  commands::ShellOperations shell_operations(platform, &application.updater_operations());
  shell::WebBridge bridge(window.web_view(), loop, application.dispatcher(), shell_operations);
  application.events().attach(bridge);
  window.set_hide_dock(application.settings().hide_dock);
  application.state().apply_hide_dock = [&window, &loop](bool hide) {
    loop.post([&window, hide] { window.set_hide_dock(hide); });
  };
  window.on_view_changed([&bridge](WebKitWebView* view) { bridge.attach(view); });
  window.on_state_changed([&application, &platform] {
    application.events().emit("window-state", commands::to_json(platform.window_state()));
  });
#if ORV_TEST_SEAMS
  auto test_page = test_page_fd ? open_test_page(*test_page_fd, application, window, bridge) : nullptr;
#else
  (void)test_page_fd;
#endif
  window.release_page_when_hidden(shell::MainWindow::kPageReleaseDelay,
                                  page_works_hidden(application, bridge));
  window.load_start_page();
  application.show_window_unless_hidden();

  int exit_code = loop.run();
  application.wind_down(exit_code);
  application.events().detach(bridge);
  application.tray().attach(nullptr);
  return exit_code;
}

}  // namespace

int run_gtk(int argc, char** argv, const shell::LaunchTokens& launch_tokens) {
  shell::prepare_web_engine();
  std::optional<int> test_page_fd;
#if ORV_TEST_SEAMS
  auto from_command_line = shell::TestPagePort::fd_from_command_line(argc, argv);
  if (!from_command_line) {
    obs::log(obs::Level::error, "startup", from_command_line.error());
    return 1;
  }
  test_page_fd = *from_command_line;
#endif
  if (launched_at_login()) wait_for_display(kDisplayPatience);
  if (!shell::open_display_as_the_application(argc, argv)) {
    obs::log(obs::Level::error, "startup",
             "cannot open a display; run it under xvfb-run or with --ipc-stdio");
    return 1;
  }
  const int exit_code = run_on_display(test_page_fd, shell::launch_token(launch_tokens));
  if (!quit_deadline().restarts_at_end()) return exit_code;
  auto failed = exec_self();
  obs::log(obs::Level::error, "update", failed.error());
  return 1;
}

}  // namespace app
