#include "app/ipc_stdio.h"

#include <algorithm>
#include <cctype>

#include "util/bounded_json.h"

namespace app {

void IpcStdio::handle_line(const std::string& line) {
  if (std::all_of(line.begin(), line.end(), [](unsigned char c) { return std::isspace(c); })) return;
  auto parsed = util::parse_bounded_json(line);
  auto& request = parsed.value;
  nlohmann::ordered_json id =
      request.is_object() && request.contains("id") ? request["id"] : nlohmann::ordered_json();
  if (parsed.too_deep) {
    out_.answer(id, util::err(util::too_deep_text()));
    return;
  }
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    out_.answer(id, util::err("invalid request: expected an object with a string \"cmd\""));
    return;
  }
  nlohmann::ordered_json args = request.value("args", nlohmann::ordered_json::object());
  if (args.is_null()) args = nlohmann::ordered_json::object();
  if (!args.is_object()) {
    out_.answer(id, util::err("invalid request: \"args\" must be an object"));
    return;
  }

  std::string name = request["cmd"].get<std::string>();
  commands::CommandCall call{
      name, std::move(args), [this, id](commands::Answer answer) { out_.answer(id, answer); },
      [this, id](commands::EncodedAnswer answer) { out_.answer_encoded(id, std::move(answer)); }};
  if (commands::ShellOperations::is_shell_operation(name)) {
    shell_.call(name, *call.args, "main", std::move(call.reply));
    return;
  }
  if (dispatcher_.dispatch(call)) return;
  if (auto route = routes_.find(name); route != routes_.end()) {
    out_.answer(id, route->second(*call.args));
    return;
  }
  out_.answer(id, util::err(commands::Dispatcher::not_found_text(name)));
}

}  // namespace app
