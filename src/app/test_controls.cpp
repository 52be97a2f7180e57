#include "app/test_controls.h"

#include "app/updater_test_config.h"
#include "build_config.h"
#include "obs/log.h"
#include "platform/gnome/extension_link.h"
#include "shell/asset_table.h"
#include "util/crypto.h"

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

// The answer the app scheme gives the web view for `path` (with its query), body in Base64.
commands::Answer asset(const nlohmann::ordered_json& args) {
  const auto& path = args.value("path", nlohmann::ordered_json());
  if (!path.is_string()) return util::err("test:asset needs a string \"path\"");
  const auto& table = shell::AssetTable::embedded();
  auto response = table.serve(table.origin() + path.get<std::string>());
  auto headers = nlohmann::ordered_json::array();
  for (const auto& [name, value] : response.headers) headers.push_back({name, value});
  return nlohmann::ordered_json{
      {"status", response.status}, {"headers", headers}, {"body", util::base64_encode(response.body)}};
}

// The names the process answers: its dispatcher's table and the shell operations it grants the page.
commands::Answer command_names(const Application& application) {
  auto shell = nlohmann::ordered_json::array();
  for (std::string_view name : commands::ShellOperations::granted()) shell.push_back(name);
  return nlohmann::ordered_json{{"commands", application.dispatcher().names()}, {"shell_operations", shell}};
}

void add_model_controls(IpcStdio& ipc, Application& application) {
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
  // Our icon in GNOME's top bar, as our shell extension tells our process.
  ipc.add_route("test:status_icon", [](const nlohmann::ordered_json&) -> commands::Answer {
    auto icon = platform::gnome::describe_status_icon();
    if (!icon) return std::move(icon).take_error();
    return *icon;
  });
}

}  // namespace

void add_test_controls(IpcStdio& ipc, Application& application, ProbeOverrides& probes) {
  add_model_controls(ipc, application);
  ipc.add_route("test:asset", asset);
  ipc.add_route("test:commands",
                [&application](const nlohmann::ordered_json&) { return command_names(application); });
#if ORV_TEST_SEAMS
  ipc.add_route("test:updater_config", [&application](const nlohmann::ordered_json& args) {
    return apply_updater_test_config(application.updater(), args);
  });
#endif
  ipc.add_route("test:probe_override", [&probes](const nlohmann::ordered_json& args) -> commands::Answer {
    if (auto applied = probes.apply(args); !applied) return std::move(applied).take_error();
    return nlohmann::ordered_json();
  });
  // The desktop asked on the main loop, as the window's own calls are: a desktop that does not
  // answer holds the loop, and the line before says so.
  ipc.add_route("test:front_window", [&probes](const nlohmann::ordered_json&) -> commands::Answer {
    obs::log(obs::Level::info, "test", "the main loop asks the desktop for its front window");
    auto window = probes.front_window();
    if (!window) return nlohmann::ordered_json();
    return nlohmann::ordered_json{{"app_name", window->app_name}, {"title", window->title.value_or("")}};
  });
}

}  // namespace app
