#pragma once
// A test-only port into the page of the main window: a socket the parent process passed down
// (--test-page-fd=N). Each line in is {"id", "script"}: the script is the body of an async
// function run in the page; its awaited result comes back as {"id", "ok": true, "value"}, a throw
// as {"id", "ok": false, "error"}. A line {"id", "control", "args"} runs one of the controls the
// port was given instead (none in a build without test seams), answered the same way. The port
// also writes {"event": "window-mapped", "wall_ms"} each time the window maps, and
// {"event": "page-released", "wall_ms"} each time the window lets its page go. A normal launch
// has no such socket, so nothing can reach it; a process that can pass one can already run the
// executable with any environment it likes.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "util/result.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace shell {

class TestPagePort {
 public:
  // The fd named by "--test-page-fd=N" in argv; none when the flag is absent, an error when it
  // names no inherited socket above the standard streams.
  static util::Result<std::optional<int>> fd_from_command_line(int argc, char** argv);

  // A control runs on the main loop with the line's "args" (an empty object when absent).
  using Control = std::function<util::Result<nlohmann::ordered_json>(const nlohmann::ordered_json& args)>;
  using Controls = std::map<std::string, Control, std::less<>>;

  // Takes the socket; `window` must outlive the port, `view` until it is replaced.
  TestPagePort(int fd, GtkWidget* window, WebKitWebView* view, Controls controls = {});
  ~TestPagePort();
  TestPagePort(const TestPagePort&) = delete;
  TestPagePort& operator=(const TestPagePort&) = delete;

  // Scripts run in this view from now on; with none (nullptr) they fail with "no page".
  void set_view(WebKitWebView* view);

 private:
  struct State;
  std::shared_ptr<State> state_;  // shared with evaluations still running when the port goes
};

}  // namespace shell
