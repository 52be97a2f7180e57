#include "app/application.h"

#include <sys/stat.h>

#include <cstdlib>

#include "obs/log.h"

namespace app {
namespace {

constexpr const char* kBundleId = "com.halvoric.vemtotracking";

std::optional<std::filesystem::path> resolve_app_data_dir() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && *data_home == '/') return std::filesystem::path(data_home) / kBundleId;
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return std::nullopt;
  return std::filesystem::path(home) / ".local" / "share" / kBundleId;
}

}  // namespace

std::optional<int> Application::setup() {
  auto dir = resolve_app_data_dir();
  if (!dir) {
    obs::log(obs::Level::error, "startup", "resolve app data dir: neither XDG_DATA_HOME nor HOME is set");
    return 1;
  }
  app_data_dir_ = *dir;

  auto lock = platform::acquire_profile_lock(app_data_dir_);
  if (!lock) {
    obs::log(obs::Level::error, "startup", lock.error());
    return 1;
  }
  if (!lock->has_value()) return 0;  // another process owns this profile: leave quietly
  profile_lock_ = std::move(**lock);

  std::error_code error;
  std::filesystem::create_directories(app_data_dir_, error);
  // The data directory holds tokens and captures: owner only.
  if (!error) ::chmod(app_data_dir_.c_str(), 0700);
  if (error) obs::log(obs::Level::warning, "startup", "could not create app data dir: " + error.message());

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
  dispatcher_.add("ping", commands::Kind::sync, [](const Args&) -> Answer { return nlohmann::json("korvane: ok"); });
}

void Application::attach_window_handlers() {
  window_.on_focus([this] { events_.emit("app-focused", nullptr); });
}

}  // namespace app
