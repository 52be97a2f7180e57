#include "app/gtk_mode.h"

#include <gtk/gtk.h>

#include "app/application.h"
#include "app/page_release.h"
#include "app/restart.h"
#include "app/signal_watch.h"
#include "app/updater_test_config.h"
#include "obs/log.h"
#include "shell/gtk_loop.h"
#include "shell/gtk_platform.h"
#include "shell/main_window.h"
#include "shell/session_bus.h"
#include "shell/test_page_port.h"
#include "shell/tray_indicator.h"
#include "shell/web_bridge.h"
#include "shell/web_view_factory.h"

namespace app {
namespace {

// What a test may ask of the process over the test page port besides page scripts.
shell::TestPagePort::Controls test_page_controls([[maybe_unused]] Application& application,
                                                 [[maybe_unused]] shell::MainWindow& window,
                                                 [[maybe_unused]] const shell::WebBridge& bridge) {
  shell::TestPagePort::Controls controls;
#if ORV_TEST_SEAMS
  controls.emplace("test:updater_config", [&application](const nlohmann::ordered_json& args) {
    return apply_updater_test_config(application.updater(), args);
  });
  controls.emplace("test:page_release", [&application, &window, &bridge](const nlohmann::ordered_json& args) {
    return apply_page_release_test_config(window, page_works_hidden(application, bridge), args);
  });
  controls.emplace("test:window_event", [&application](const nlohmann::ordered_json& args) {
    return apply_window_test_event(application.window(), args);
  });
#endif
  return controls;
}

}  // namespace

int run_gtk(int argc, char** argv) {
  shell::prepare_web_engine();
  auto test_page_fd = shell::TestPagePort::fd_from_command_line(argc, argv);
  if (!test_page_fd) {
    obs::log(obs::Level::error, "startup", test_page_fd.error());
    return 1;
  }
  if (!gtk_init_check(&argc, &argv)) {
    obs::log(obs::Level::error, "startup",
             "cannot open a display; run it under xvfb-run or with --ipc-stdio");
    return 1;
  }
  shell::GtkLoop loop;
  Application application(loop, launched_at_login());
  SignalWatch signals([&application] { application.quit(0); });
  if (auto exit_code = application.setup()) return *exit_code;
  shell::SessionBus session_bus;  // before the tray reaches the bus

  shell::MainWindow window(application.window(), application.app_data_dir(),
                           [&application] { application.quit(0); });
  shell::GtkPlatform platform(window, [&application] {
    application.release_profile_lock();
    return exec_self();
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
  application.state().apply_hide_dock = [&window](bool hide) { window.set_hide_dock(hide); };
  std::optional<shell::TestPagePort> test_page;
  if (*test_page_fd) {
    test_page.emplace(**test_page_fd, window.widget(), window.web_view(),
                      test_page_controls(application, window, bridge));
  }
  window.on_view_changed([&bridge, &test_page](WebKitWebView* view) {
    bridge.attach(view);
    if (test_page) test_page->set_view(view);
  });
  window.release_page_when_hidden(shell::MainWindow::kPageReleaseDelay,
                                  page_works_hidden(application, bridge));
  window.load_start_page();
  application.show_window_unless_hidden();

  int exit_code = loop.run();
  application.stop_commands();
  application.events().detach(bridge);
  application.tray().attach(nullptr);
  application.release_profile_lock();
  return exit_code;
}

}  // namespace app
