#include "commands/shell_commands.h"

#include "obs/telemetry.h"
#include "util/record_codec.h"

namespace commands {

void register_shell_commands(Dispatcher& dispatcher, const AppState& state) {
  using nlohmann::ordered_json;
  dispatcher.add("ping", Kind::sync, [](const Args&) -> Answer { return ordered_json("korvane: ok"); });
  dispatcher.add("telemetry_enabled", Kind::sync,
                 [](const Args&) -> Answer { return ordered_json(obs::TELEMETRY_ALLOWED.load()); });
  dispatcher.add("get_settings", Kind::sync, [&state](const Args&) -> Answer {
    // The epoch is read before, and apart from, the settings' locks.
    auto epoch = state.auth->epoch();
    return settings::settings_to_json(state.settings->effective(epoch));
  });
  dispatcher.add("capture_policy", Kind::sync, [&state](const Args&) -> Answer {
    auto epoch = state.auth->epoch();
    return util::record::to_json(state.settings->policy_status(epoch));
  });
  dispatcher.add("current_session", Kind::sync, [&state](const Args&) -> Answer {
    auto view = state.auth->session_view();
    return view ? auth::to_json(*view) : ordered_json();
  });
  dispatcher.add("browser_link", Kind::sync, [&state](const Args&) -> Answer {
    // The token itself never leaves the process this way.
    const auto& link = state.browser_link;
    return ordered_json{{"port", link.port ? ordered_json(*link.port) : ordered_json()},
                        {"token_active", !link.token.empty()}};
  });
  // On a Wayland desktop the request may wait minutes for the person's answer to its dialog.
  dispatcher.add("request_screen_recording", Kind::long_wait, [&state](const Args&) -> Answer {
    return ordered_json(state.probes->request_screen_capture());
  });
}

}  // namespace commands
