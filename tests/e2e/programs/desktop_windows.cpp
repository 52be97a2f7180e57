// Windows on the test's X display, for the browser tests written in JavaScript that let the real
// binary record a desktop. Plain Xvfb has no window manager, so this program plays its part: it
// names the windows and says which one is in front. One JSON request a line on stdin:
//
//   {"id": 1, "open": {"app_class", "title", "pid", "x", "y", "width", "height", "background"}}
//       → {"id": 1, "ok": true, "value": <window id>}  (mapped, not yet in front)
//   {"id": 2, "activate": <window id>}  → {"id": 2, "ok": true, "value": null}
//   {"id": 3, "close": <window id>}  → WM_DELETE_WINDOW to any client's window, as a manager's close button
//
// Failures answer {"id", "ok": false, "error"}. The first line out is {"ready": true}; end of stdin
// closes the display connection, and the windows with it.
#include <iostream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/x11/test_desktop.h"
#include "support/x11_windows.h"

namespace {

using json = nlohmann::json;

support::WindowSpec window_spec(const json& open) {
  support::WindowSpec spec;
  spec.app_class = open.at("app_class").get<std::string>();
  spec.net_wm_name = open.at("title").get<std::string>();
  spec.pid = open.at("pid").get<unsigned long>();
  spec.x = open.value("x", spec.x);
  spec.y = open.value("y", spec.y);
  spec.width = open.value("width", spec.width);
  spec.height = open.value("height", spec.height);
  spec.background = open.value("background", spec.background);
  return spec;
}

json answer(support::TestDesktop& desktop, const json& request) {
  if (request.contains("open")) return desktop.create(window_spec(request["open"]));
  if (request.contains("activate")) {
    desktop.set_active(request["activate"].get<Window>());
    return nullptr;
  }
  if (request.contains("close")) {
    support::request_close(desktop.display(), request["close"].get<Window>());
    XSync(desktop.display(), False);
    return nullptr;
  }
  throw std::invalid_argument("expected \"open\", \"activate\" or \"close\"");
}

}  // namespace

int main() {
  try {
    support::TestDesktop desktop;
    std::cout << json{{"ready", true}}.dump() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
      json reply{{"id", nullptr}};
      try {
        const auto request = json::parse(line);
        reply["id"] = request.at("id");
        reply["value"] = answer(desktop, request);
        reply["ok"] = true;
      } catch (const std::exception& e) {
        reply["ok"] = false;
        reply["error"] = e.what();
      }
      std::cout << reply.dump() << std::endl;
    }
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "desktop_windows: " << e.what() << '\n';
    return 1;
  }
}
