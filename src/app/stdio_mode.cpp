#include "app/stdio_mode.h"

#include <unistd.h>

#include "app/application.h"
#include "app/headless_platform.h"
#include "app/ipc_stdio.h"
#include "app/restart.h"
#include "app/signal_watch.h"
#include "app/stdin_reader.h"
#include "app/stdout_channel.h"
#include "util/queue_loop.h"

namespace app {
namespace {

nlohmann::ordered_json menu_json(const tray::Menu& menu) {
  auto items = nlohmann::ordered_json::array();
  for (const auto& item : menu) {
    if (item.is_separator()) {
      items.push_back({{"id", item.id}});
    } else {
      items.push_back({{"id", item.id},
                       {"label", item.label},
                       {"enabled", item.enabled},
                       {"children", menu_json(item.children)}});
    }
  }
  return items;
}

void add_test_controls(IpcStdio& ipc, Application& application) {
  ipc.add_route("test:window", [&application](const nlohmann::ordered_json&) -> commands::Answer {
    return nlohmann::ordered_json{{"visible", application.window().visible()},
                                  {"focused", application.window().focused()}};
  });
  ipc.add_route("test:window_event", [&application](const nlohmann::ordered_json& args) -> commands::Answer {
    auto event = args.value("event", std::string());
    if (event == "close") {
      application.window().close_requested();
    } else if (event == "focus") {
      application.window().focus_gained();
    } else {
      return util::err("unknown window event: " + event);
    }
    return nlohmann::ordered_json();
  });
  ipc.add_route("test:tray", [&application](const nlohmann::ordered_json&) -> commands::Answer {
    auto view = application.tray().view();
    return nlohmann::ordered_json{{"title", view.title},
                                  {"tooltip", view.tooltip},
                                  {"icon", tray::to_text(view.icon)},
                                  {"items", menu_json(view.menu)}};
  });
  ipc.add_route("test:tray_click", [&application](const nlohmann::ordered_json& args) -> commands::Answer {
    application.tray().click(args.value("id", std::string()));
    return nlohmann::ordered_json();
  });
}

}  // namespace

int run_stdio() {
  StdoutChannel out;
  util::QueueLoop loop;
  Application application(loop, launched_at_login());
  application.events().attach(out);
  SignalWatch signals([&application] { application.loop().post([&application] { application.quit(0); }); });
  if (auto exit_code = application.setup()) return *exit_code;
  application.show_window_unless_hidden();

  HeadlessPlatform platform([&application] {
    application.release_profile_lock();
    return exec_self();
  });
  commands::ShellOperations shell(platform);
  IpcStdio ipc(out, application.dispatcher(), shell);
  add_test_controls(ipc, application);
  StdinReader reader(
      [&](std::string line) {
        application.loop().post([&ipc, line = std::move(line)] { ipc.handle_line(line); });
      },
      [&] { application.loop().post([&application] { application.quit(0); }); });

  out.emit("ipc-ready", nlohmann::ordered_json{{"pid", ::getpid()}});
  int exit_code = application.loop().run();
  application.release_profile_lock();
  return exit_code;
}

}  // namespace app
