#include "app/page_release.h"

#include "app/application.h"
#include "shell/main_window.h"
#include "shell/web_bridge.h"

namespace app {

std::function<bool()> page_works_hidden(Application& application, const shell::WebBridge& bridge) {
  return [&application, &bridge] {
    return bridge.page_busy() || application.state().auth->capture_identity().non_family_workspace;
  };
}

#if ORV_TEST_SEAMS
commands::Answer apply_page_release_test_config(shell::MainWindow& window, std::function<bool()> works_hidden,
                                                const nlohmann::ordered_json& args) {
  const auto& after = args.value("afterMs", nlohmann::ordered_json());
  if (!after.is_number_unsigned())
    return util::err("test:page_release needs a whole \"afterMs\" of 0 or more");
  window.release_page_when_hidden(std::chrono::milliseconds(after.get<std::uint64_t>()),
                                  std::move(works_hidden));
  return nlohmann::ordered_json();
}

commands::Answer apply_window_test_event(platform::WindowModel& window, const nlohmann::ordered_json& args) {
  const auto event = args.value("event", std::string());
  if (event == "close") {
    window.close_requested();
  } else if (event == "show") {
    window.show();
  } else {
    return util::err("unknown window event: " + event);
  }
  return nlohmann::ordered_json();
}
#endif

}  // namespace app
