#pragma once
// When the hidden window may let its page go: the page keeps working while hidden in a task-timer
// workspace, where it runs the task timer, uploads its queue and answers the tray's task items,
// and whenever it waits for an answer (an update's download, its restart dialog). Builds with test
// seams also get controls that shorten the wait and close or show the window as the window
// manager and the tray do.
#include <functional>

#include "build_config.h"

#if ORV_TEST_SEAMS
#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#endif

namespace platform {
class WindowModel;
}
namespace shell {
class MainWindow;
class WebBridge;
}  // namespace shell

namespace app {

class Application;

// Whether the page has work to do while the window is hidden; both must outlive the function.
std::function<bool()> page_works_hidden(Application& application, const shell::WebBridge& bridge);

#if ORV_TEST_SEAMS
// `args`: {"afterMs": whole milliseconds >= 0}, the wait from the next hide.
commands::Answer apply_page_release_test_config(shell::MainWindow& window, std::function<bool()> works_hidden,
                                                const nlohmann::ordered_json& args);
// `args`: {"event": "close" | "show"}.
commands::Answer apply_window_test_event(platform::WindowModel& window, const nlohmann::ordered_json& args);
#endif

}  // namespace app
