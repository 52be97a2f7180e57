#pragma once
// A call from the page as the bridge script sends it: {"secret", "id", "cmd", "args"}. Kept free of
// GTK so that what the page can send is tested without a window.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace shell {

struct BridgeMessage {
  std::string secret;
  long id = 0;
  std::string cmd;
  nlohmann::ordered_json args;  // an object
  // Nested deeper than the cap: the call must be refused (util::too_deep_text) and `args` not used.
  bool too_deep = false;
};

// None when the text is not a message of this form.
std::optional<BridgeMessage> parse_bridge_message(std::string_view text);

}  // namespace shell
