#include "commands/settings_commands.h"

#include "commands/settings_merge.h"
#include "commands/unwritable_folder.h"
#include "obs/log.h"
#include "platform/autostart.h"
#include "platform/capability_rows.h"
#include "platform/native_tab_sampler.h"
#include "settings/capture_rules.h"
#include "settings/launch_at_login.h"
#include "settings/settings_file.h"
#include "trackers/apply_settings.h"

namespace commands {

// The settings record the interface sends, read by the rules of "settings.json".
template <>
struct ArgReader<settings::Settings> {
  static std::optional<std::string> read(const nlohmann::ordered_json& v, settings::Settings& out) {
    auto parsed = settings::settings_from_json(nlohmann::json(v));
    if (!parsed) return parsed.error();
    out = std::move(parsed).value();
    return std::nullopt;
  }
};

namespace {

using nlohmann::ordered_json;

// Brings the saved settings into force for `epoch`: recorders, then the capture's retention.
void apply_for_epoch(const AppState& state, std::uint64_t epoch,
                     const std::optional<storage::Capture>& capture) {
  auto effective = state.settings->effective(epoch);
  trackers::apply_settings(effective, *state.control, state.settings->policy_status(epoch));
  if (!capture || capture->epoch != epoch) return;
  if (auto kept = state.captures->remember_retention(*capture, effective.screenshot_retention_days); !kept)
    obs::log(obs::Level::warning, "cleanup", "could not persist profile retention: " + kept.error());
}

Answer set_settings(const AppState& state, const Args& args) {
  auto sent = args.required<settings::Settings>("value");
  if (!sent) return std::move(sent).take_error();

  const auto snapshot = state.auth->capture_identity();
  const auto old = state.settings->local();
  SaveMode mode{.personal = snapshot.personal, .non_family_workspace = snapshot.non_family_workspace};
  if (!mode.non_family_workspace) mode.policy = state.settings->policy_status(snapshot.epoch);
  auto merged = merge_sent_settings(old, std::move(sent).value(), mode);
  {
    // Memory follows the file as soon as it is written: were it left behind, the next save of the
    // language would write the older record back over the user's change.
    auto stored = state.settings->settings.lock();
    if (auto saved = settings::save(state.settings->path(), merged); !saved)
      return tag_if_unwritable(kDataFolderNotWritable, state.settings->path().parent_path(),
                               std::move(saved).take_error());
    *stored = merged;
  }

  state.auth->set_personal(merged.local_only);
  state.apply_hide_dock(merged.hide_dock);
  if (merged.launch_on_login != old.launch_on_login)
    settings::apply_autostart(platform::Autostart::for_current_user(), merged.launch_on_login);

  const auto epoch = state.auth->epoch();
  std::optional<storage::Capture> capture;
  if (auto current = state.captures->try_current(); current) capture = std::move(*current);
  // The recorders and retention follow only the identity that is still current.
  auto applied = state.auth->when_current(epoch, [&] { apply_for_epoch(state, epoch, capture); });
  if (!applied) return std::move(applied).take_error();
  return ordered_json();
}

Answer set_locale(const AppState& state, const Args& args) {
  auto locale = args.required<std::string>("locale");
  if (!locale) return std::move(locale).take_error();
  {
    auto stored = state.settings->settings.lock();
    stored->locale = *locale;
    if (auto saved = settings::save(state.settings->path(), *stored); !saved)
      return std::move(saved).take_error();
  }
  state.relabel_tray(*locale);
  return ordered_json();
}

Answer permissions_status(const AppState& state) {
  const auto snapshot = state.auth->capture_identity();
  const auto effective = state.settings->effective(snapshot.epoch);
  const auto status = state.settings->policy_status(snapshot.epoch);
  const bool screenshots = settings::screenshots_wanted(effective, status, snapshot.non_family_workspace);
  const bool keys = settings::key_counts_wanted(effective, status, snapshot.non_family_workspace);
  ordered_json rows = ordered_json::array();
  const platform::CaptureWanted wanted{
      .screenshots = screenshots, .window_shots = effective.screenshot_mode == "privacy", .key_counts = keys};
  for (const auto& row : platform::capability_rows(wanted, *state.probes))
    rows.push_back(platform::to_json(row));
  return rows;
}

// The page's consent notices, as the capture rules read the effective settings.
Answer consent_notice(const AppState& state) {
  const auto effective = state.settings->effective(state.auth->epoch());
  return ordered_json{{"key_counts_need_consent", settings::key_counts_need_consent(effective)},
                      {"capture_declined", settings::capture_declined(effective)}};
}

Answer open_permission_settings(const AppState& state, const Args& args) {
  auto which = args.required<std::string>("which");
  if (!which) return std::move(which).take_error();
  if (*which != "screen_recording") return util::err("unknown permission: " + *which);
  // Like the pane it stands for, a desktop without a settings program is not an error here.
  (void)state.probes->open_settings_pane(platform::SettingsPane::screen_capture);
  return ordered_json();
}

// The person's request for a row the session adds (enable our shell extension).
Answer request_permission(const AppState& state, const Args& args) {
  auto which = args.required<std::string>("which");
  if (!which) return std::move(which).take_error();
  if (auto done = state.probes->request_session_row(*which); !done) return std::move(done).take_error();
  return ordered_json();
}

Answer open_browser_automation_settings(const AppState& state) {
  if (auto opened = state.probes->open_settings_pane(platform::SettingsPane::browser_automation); !opened)
    return std::move(opened).take_error();
  return ordered_json();
}

Answer request_browser_automation(const AppState& state, const Args& args) {
  auto browser = args.required<std::string>("browser");
  if (!browser) return std::move(browser).take_error();
  if (*browser != "chrome") return util::err("unsupported browser");
  return ordered_json(platform::to_string(state.probes->browser_automation_status(true)));
}

// Null where nothing can read the browser's tabs: there is no automation to offer.
Answer native_browser_status(const AppState& state) {
  if (!platform::kNativeTabSampler) return ordered_json(nullptr);
  auto status = state.probes->browser_automation_status(false);
  ordered_json row;
  row["key"] = "chrome";
  row["label"] = "Google Chrome";
  row["status"] = platform::to_string(status);
  return ordered_json::array({std::move(row)});
}

}  // namespace

void register_settings_commands(Dispatcher& dispatcher, const AppState& state) {
  // In turn: a settings save writes back the language it read first, over one saved meanwhile.
  dispatcher.add("set_settings", Kind::in_turn,
                 [&state](const Args& args) { return set_settings(state, args); });
  dispatcher.add("set_locale", Kind::in_turn, [&state](const Args& args) { return set_locale(state, args); });
  // A Wayland session's rows ask the desktop over D-Bus (the shell, the portal's store, KWin), and
  // requests may wait for the person: off the pool, which a busy desktop would otherwise hold.
  dispatcher.add("permissions_status", Kind::long_wait,
                 [&state](const Args&) { return permissions_status(state); });
  dispatcher.add("consent_notice", Kind::sync, [&state](const Args&) { return consent_notice(state); });
  dispatcher.add("open_permission_settings", Kind::sync,
                 [&state](const Args& args) { return open_permission_settings(state, args); });
  dispatcher.add("request_permission", Kind::long_wait,
                 [&state](const Args& args) { return request_permission(state, args); });
  dispatcher.add("key_counting_status", Kind::sync, [&state](const Args&) -> Answer {
    return ordered_json{{"available", state.probes->key_counting_available()}};
  });
  dispatcher.add("open_browser_automation_settings", Kind::sync,
                 [&state](const Args&) { return open_browser_automation_settings(state); });
  dispatcher.add("request_browser_automation", Kind::long_wait,
                 [&state](const Args& args) { return request_browser_automation(state, args); });
  dispatcher.add("native_browser_status", Kind::async,
                 [&state](const Args&) { return native_browser_status(state); });
}

}  // namespace commands
