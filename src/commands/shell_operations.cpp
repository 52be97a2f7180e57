#include "commands/shell_operations.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "build_config.h"

namespace commands {
namespace {

constexpr std::array kGranted = {
    std::string_view("plugin:app|version"),     std::string_view("plugin:event|listen"),
    std::string_view("plugin:event|unlisten"),  std::string_view("plugin:window|start_dragging"),
    std::string_view("plugin:dialog|open"),     std::string_view("plugin:dialog|message"),
    std::string_view("plugin:opener|open_url"), std::string_view("plugin:process|restart"),
    std::string_view("plugin:updater|check"),   std::string_view("plugin:updater|download"),
    std::string_view("plugin:updater|install"), std::string_view("plugin:window|page_ready"),
    std::string_view("plugin:window|minimize"), std::string_view("plugin:window|toggle_maximize"),
    std::string_view("plugin:window|close"),    std::string_view("plugin:window|state"),
};

bool is_granted(std::string_view name) {
  return std::find(kGranted.begin(), kGranted.end(), name) != kGranted.end();
}

std::string text_arg(const nlohmann::ordered_json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Answer from_status(util::Status status) {
  if (!status) return std::move(status).take_error();
  return nlohmann::ordered_json();
}

}  // namespace

nlohmann::ordered_json to_json(const WindowState& state) {
  return {{"layout", state.button_layout}, {"maximized", state.maximized}};
}

bool opener_url_allowed(std::string_view url) {
  for (std::string_view prefix : {"mailto:", "tel:", "http://", "https://"}) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

std::span<const std::string_view> ShellOperations::granted() {
  return kGranted;
}

void ShellOperations::call(const std::string& name, const nlohmann::ordered_json& args,
                           std::string_view window_label, Reply reply) {
  if (window_label != "main" || !is_granted(name)) {
    reply(util::err(fmt::format("{} not allowed for window {}", name, window_label)));
    return;
  }
  if (UpdaterOperations::is_updater_operation(name)) {
    if (!updater_) {
      reply(util::err("the updater is not available"));
    } else {
      updater_->call(name, args, std::move(reply));
    }
    return;
  }
  if (name == "plugin:dialog|open") {
    platform_.pick_folder(text_arg(args, "title"), std::move(reply));
    return;
  }
  if (name == "plugin:dialog|message") {
    std::vector<std::string> buttons;
    if (auto it = args.find("buttons"); it != args.end() && it->is_array()) {
      for (const auto& label : *it) {
        if (label.is_string()) buttons.push_back(label.get<std::string>());
      }
    }
    platform_.message_dialog(text_arg(args, "title"), text_arg(args, "message"), text_arg(args, "kind"),
                             buttons, std::move(reply));
    return;
  }
  reply(run_now(name, args));
}

Answer ShellOperations::run_now(const std::string& name, const nlohmann::ordered_json& args) {
  if (name == "plugin:app|version") return nlohmann::ordered_json(build_config::kConfigVersion);
  if (name == "plugin:event|listen") return nlohmann::ordered_json(next_listener_id_++);
  if (name == "plugin:event|unlisten") return nlohmann::ordered_json();
  if (name == "plugin:window|start_dragging") return from_status(platform_.start_window_drag());
  if (name == "plugin:process|restart") return from_status(platform_.restart());
  for (auto [operation, control] :
       {std::pair{"plugin:window|minimize", WindowControl::minimize},
        std::pair{"plugin:window|toggle_maximize", WindowControl::toggle_maximize},
        std::pair{"plugin:window|close", WindowControl::close}}) {
    if (name != operation) continue;
    platform_.window_control(control);
    return nlohmann::ordered_json();
  }
  if (name == "plugin:window|state") return to_json(platform_.window_state());
  if (name == "plugin:window|page_ready") {
    auto painted = args.find("painted");
    platform_.page_ready(painted != args.end() && painted->is_boolean() && painted->get<bool>());
    return nlohmann::ordered_json();
  }
  // plugin:opener|open_url
  auto url = text_arg(args, "url");
  if (!opener_url_allowed(url)) return util::err(fmt::format("not allowed to open url {}", url));
  return from_status(platform_.open_url(url));
}

}  // namespace commands
