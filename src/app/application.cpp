#include "app/application.h"

#include <fmt/format.h>

#include "obs/log.h"
#include "obs/telemetry.h"
#include "platform/autostart.h"
#include "platform/make_probes.h"
#include "settings/app_paths.h"
#include "settings/endpoint.h"
#include "settings/launch_at_login.h"
#include "settings/settings_file.h"
#include "trackers/key_count_gate.h"
#include "util/uuid.h"

namespace app {

std::optional<int> Application::setup() {
  app_data_dir_ = settings::app_data_dir();
  if (!app_data_dir_.is_absolute()) {
    obs::log(obs::Level::error, "startup", "resolve app data dir: no home directory");
    return 1;
  }

  auto lock = platform::acquire_profile_lock(app_data_dir_);
  if (!lock) {
    obs::log(obs::Level::error, "startup", lock.error());
    return 1;
  }
  if (!lock->has_value()) return 0;  // another process owns this profile: leave quietly
  profile_lock_ = std::move(**lock);

  if (auto made = settings::ensure_private_dir(app_data_dir_); !made) {
    obs::log(obs::Level::warning, "startup", "could not create app data dir: " + made.error());
  }

  load_state();
  register_commands();
  attach_window_handlers();
  return std::nullopt;
}

void Application::load_state() {
  probes_ = platform::make_probes();
  trackers::KEY_COUNTER.set_counter_source([probes = probes_] { return probes->key_down_count(); });
  settings_ = settings::load_with_device_id(app_data_dir_ / "settings.json");
  backend_url_ = settings::without_trailing_slashes(settings::backend_base_url());
  auth_ = auth::AuthState::load(app_data_dir_ / "session.json", settings_.local_only, backend_url_);

  start_hidden_ = settings_.launch_minimized && launched_at_login_;
  obs::log(obs::Level::info, "startup",
           fmt::format("autostart={} minimized={} start_hidden={}", launched_at_login_, settings_.launch_minimized,
                       start_hidden_));
  settings::apply_autostart(platform::Autostart::for_current_user(), settings_.launch_on_login);
  backend_environment_ = settings::browser_environment(backend_url_);
  analytics_session_id_ = util::Uuid::v4().str();
}

void Application::show_window_unless_hidden() {
  if (!start_hidden_) window_.show();
}

void Application::release_profile_lock() {
  if (profile_lock_) profile_lock_->release();
}

void Application::register_commands() {
  using commands::Answer;
  using commands::Args;
  using nlohmann::ordered_json;
  dispatcher_.add("ping", commands::Kind::sync, [](const Args&) -> Answer { return ordered_json("korvane: ok"); });
  dispatcher_.add("telemetry_enabled", commands::Kind::sync,
                  [](const Args&) -> Answer { return ordered_json(obs::TELEMETRY_ALLOWED.load()); });
  dispatcher_.add("current_session", commands::Kind::sync, [this](const Args&) -> Answer {
    auto view = auth_->session_view();
    return view ? auth::to_json(*view) : ordered_json();
  });
  dispatcher_.add("request_screen_recording", commands::Kind::sync,
                  [this](const Args&) -> Answer { return ordered_json(probes_->screen_capture_allowed()); });
}

void Application::attach_window_handlers() {
  window_.on_focus([this] { events_.emit("app-focused", nullptr); });
}

}  // namespace app
