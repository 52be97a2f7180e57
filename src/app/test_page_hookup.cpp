#include "app/test_page_hookup.h"

#include "app/application.h"
#include "app/page_release.h"
#include "app/updater_test_config.h"
#include "shell/main_window.h"
#include "shell/web_bridge.h"

namespace app {
namespace {

// What a test may ask of the process over the port besides page scripts.
shell::TestPagePort::Controls test_page_controls(Application& application, shell::MainWindow& window,
                                                 const shell::WebBridge& bridge) {
  shell::TestPagePort::Controls controls;
  controls.emplace("test:updater_config", [&application](const nlohmann::ordered_json& args) {
    return apply_updater_test_config(application.updater(), args);
  });
  controls.emplace("test:page_release", [&application, &window, &bridge](const nlohmann::ordered_json& args) {
    return apply_page_release_test_config(window, page_works_hidden(application, bridge), args);
  });
  controls.emplace("test:window_event", [&application](const nlohmann::ordered_json& args) {
    return apply_window_test_event(application.window(), args);
  });
  controls.emplace("test:window", [&application](const nlohmann::ordered_json&) -> commands::Answer {
    return nlohmann::ordered_json{{"visible", application.window().visible()},
                                  {"focused", application.window().focused()}};
  });
  return controls;
}

}  // namespace

std::unique_ptr<shell::TestPagePort> open_test_page(int fd, Application& application,
                                                    shell::MainWindow& window,
                                                    const shell::WebBridge& bridge) {
  auto port = std::make_unique<shell::TestPagePort>(fd, window.widget(), window.web_view(),
                                                    test_page_controls(application, window, bridge));
  window.on_view_changed([port = port.get()](WebKitWebView* view) { port->set_view(view); });
  return port;
}

}  // namespace app
