#include "app/application.h"

#include "obs/log.h"
#include "settings/app_paths.h"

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

  register_commands();
  attach_window_handlers();
  return std::nullopt;
}

void Application::show_window_unless_hidden() { window_.show(); }

void Application::release_profile_lock() {
  if (profile_lock_) profile_lock_->release();
}

void Application::register_commands() {
  using commands::Answer;
  using commands::Args;
  dispatcher_.add("ping", commands::Kind::sync, [](const Args&) -> Answer { return nlohmann::ordered_json("korvane: ok"); });
}

void Application::attach_window_handlers() {
  window_.on_focus([this] { events_.emit("app-focused", nullptr); });
}

}  // namespace app
