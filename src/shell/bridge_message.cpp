#include "shell/bridge_message.h"

#include "util/bounded_json.h"

namespace shell {

std::optional<BridgeMessage> parse_bridge_message(std::string_view text) {
  auto parsed = util::parse_bounded_json(text);
  auto& message = parsed.value;
  if (!message.is_object()) return std::nullopt;
  const auto secret = message.find("secret");
  const auto id = message.find("id");
  const auto cmd = message.find("cmd");
  const auto args = message.find("args");
  const auto end = message.end();
  if (secret == end || !secret->is_string() || id == end || !id->is_number_integer() || cmd == end ||
      !cmd->is_string())
    return std::nullopt;
  // Deep parts were dropped from "args": the call is refused, so its shape no longer matters.
  if (!parsed.too_deep && (args == end || !args->is_object())) return std::nullopt;
  BridgeMessage out{secret->get<std::string>(), id->get<long>(), cmd->get<std::string>(),
                    nlohmann::ordered_json::object(), parsed.too_deep};
  if (!parsed.too_deep) out.args = std::move(*args);
  return out;
}

}  // namespace shell
