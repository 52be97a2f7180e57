#include "app/application.h"

#include <fmt/format.h>

#include <chrono>
#include <thread>

#include "analytics/queue.h"
#include "app/quit_deadline.h"
#include "app/restart.h"
#include "build_config.h"
#include "commands/admin_commands.h"
#include "commands/export_commands.h"
#include "commands/export_journal.h"
#include "commands/feedback_commands.h"
#include "commands/local_data_commands.h"
#include "commands/page_memory.h"
#include "commands/passthrough_commands.h"
#include "commands/privacy_commands.h"
#include "commands/report_commands.h"
#include "commands/session_commands.h"
#include "commands/settings_commands.h"
#include "commands/shell_commands.h"
#include "commands/team_commands.h"
#include "commands/timer_commands.h"
#include "commands/tray_commands.h"
#include "obs/log.h"
#include "platform/autostart.h"
#include "platform/make_probes.h"
#include "server/loopback_server.h"
#include "settings/launch_at_login.h"
#include "settings/settings_file.h"
#include "trackers/activity_tracker.h"
#include "trackers/apply_settings.h"
#include "trackers/browser/browser_loop.h"
#include "trackers/cleanup_loop.h"
#include "trackers/key_count_gate.h"
#include "trackers/keystroke_counter.h"
#include "trackers/open_records.h"
#include "trackers/screenshot_loop.h"
#include "util/app_paths.h"
#include "util/clock.h"
#include "util/endpoint.h"
#include "util/uuid.h"

namespace app {

Application::Application(util::TaskLoop& loop, bool launched_at_login)
    : loop_(loop), launched_at_login_(launched_at_login) {
  state_.loop = &loop_;
  state_.events = &events_;
  state_.pool = &pool_;
  state_.window = &window_;
  state_.quitting = &quitting_;
}

std::optional<int> Application::setup() {
  state_.app_data_dir = util::app_data_dir();
  if (!state_.app_data_dir.is_absolute()) {
    obs::log(obs::Level::error, "startup", "resolve app data dir: no home directory");
    return 1;
  }
  if (auto exit_code = take_profile()) return exit_code;
  listen_for_show_requests();

  if (auto made = util::ensure_private_dir(state_.app_data_dir); !made) {
    obs::log(obs::Level::warning, "startup", "could not create app data dir: " + made.error());
  }
  create_state();
  // What an export killed midway left in the person's folder; off the main thread and the pool, as
  // the folder may be slow to reach.
  (void)long_lane_.post([dir = state_.app_data_dir] { commands::remove_export_leftovers(dir); });
  register_commands();
  attach_window_handlers();
  return std::nullopt;
}

void Application::create_state() {
  const auto& dir = state_.app_data_dir;
  state_.control = std::make_shared<trackers::TrackerControl>();
  loaded_settings_ = settings::load_with_device_id(dir / "settings.json");
  state_.backend_url = util::without_trailing_slashes(util::backend_base_url());
  state_.auth = auth::AuthState::load(dir / "session.json", loaded_settings_.local_only, state_.backend_url,
                                      {.on_identity_change = trackers::KEY_COUNTER.identity_listener()});
  state_.captures = std::make_shared<storage::CaptureStore>(
      dir, state_.auth, storage::CaptureStoreOptions{.held_rows_dir = util::runtime_dir()});
  trackers::apply_settings(loaded_settings_, *state_.control, storage::CaptureManaged::unmanaged());

  start_hidden_ = loaded_settings_.launch_minimized && launched_at_login_;
  obs::log(obs::Level::info, "startup",
           fmt::format("autostart={} minimized={} start_hidden={}", launched_at_login_,
                       loaded_settings_.launch_minimized, start_hidden_));
  settings::apply_autostart(platform::Autostart::for_current_user(), loaded_settings_.launch_on_login);
  state_.analytics_session_id = util::Uuid::v4().str();
  state_.analytics = &analytics_.emplace(pool_);
  state_.settings = std::make_shared<settings::SettingsState>(dir / "settings.json", loaded_settings_);

  state_.probes = platform::make_probes();
  if (wrap_probes_) state_.probes = wrap_probes_(std::move(state_.probes));
  trackers::KEY_COUNTER.set_counter_source([probes = state_.probes] { return probes->key_down_count(); });
  build_tray();

  const trackers::RecorderContext recorders{state_.auth, state_.captures, state_.control, state_.probes};
  activity_thread_.emplace(trackers::start_activity(recorders));
  keyboard_thread_.emplace(trackers::start_keyboard(recorders));
  browser_thread_.emplace(
      trackers::browser::start({state_.auth, state_.captures, state_.control, state_.probes}));
  screenshot_thread_.emplace(
      trackers::start_screenshots({state_.auth, state_.captures, state_.control, state_.probes}));
  cleanup_thread_.emplace(trackers::start_cleanup(state_.settings, state_.captures));
  recording_.store(true);
  state_.browser_link = server::start(state_.captures, state_.control, loaded_settings_.device_id,
                                      util::browser_environment(state_.backend_url));
  state_.sync_status = std::make_shared<syncing::SyncStatus>();
  sync_worker_.emplace(syncing::SyncContext{.events = &events_,
                                            .store = state_.captures,
                                            .status = state_.sync_status,
                                            .settings = state_.settings,
                                            .tracker = state_.control,
                                            .auth = state_.auth});
  updater_.emplace(update::UpdaterConfig::built_in(), dir / "updates", build_config::kConfigVersion,
                   program_path(), events_);
  updater_operations_.emplace(*updater_);
  analytics_->track_app_started(loaded_settings_.locale, state_.analytics_session_id,
                                analytics::queue_dir_in(dir));
}

void Application::build_tray() {
  tray_ = std::make_unique<tray::TrayMenu>(tray::TrayDeps{.auth = state_.auth,
                                                          .control = state_.control,
                                                          .settings = state_.settings,
                                                          .probes = state_.probes,
                                                          .captures = state_.captures,
                                                          .events = &events_,
                                                          .loop = &loop_,
                                                          .turn_lane = &turn_lane_,
                                                          .window = &window_,
                                                          .quit = [this] { quit(0); },
                                                          .version = build_config::kConfigVersion});
  state_.tray = tray_.get();
  state_.relabel_tray = [tray = tray_.get()](const std::string&) { tray->relabel(); };
  tray_updater_.emplace(util::system_clock(), [tray = tray_.get()] { tray->refresh(); });
}

void Application::show_window_unless_hidden() {
  if (!start_hidden_) window_.show();
}

namespace {

// How long a start waits for an owner that said it is quitting: its own bound, and some room.
constexpr auto kQuittingOwnerPatience = std::chrono::seconds(15);
constexpr auto kLockPoll = std::chrono::milliseconds(100);

}  // namespace

util::Result<bool> Application::try_take_lock() {
  auto lock = platform::acquire_profile_lock(state_.app_data_dir);
  if (!lock) return std::move(lock).take_error();
  if (!lock->has_value()) return false;
  profile_lock_ = std::move(**lock);
  return true;
}

// Another process owns this profile: its window comes forward and this process ends, unless that
// one is quitting: then this one waits for the profile and takes its place.
std::optional<int> Application::take_profile() {
  auto taken = try_take_lock();
  if (!taken) {
    obs::log(obs::Level::error, "startup", taken.error());
    return 1;
  }
  if (*taken) return std::nullopt;
  auto asked = platform::ask_owner_to_show(state_.app_data_dir, activation_token_);
  if (asked && *asked == platform::OwnerAnswer::shows) {
    obs::log(obs::Level::info, "startup", "another process owns this profile: it shows its window");
    return 0;
  }
  if (asked) return wait_for_quitting_owner();
  // The owner may have ended between the lock and the ask.
  if (auto again = try_take_lock(); again && *again) return std::nullopt;
  obs::log(obs::Level::warning, "startup",
           "another process owns this profile and could not be asked to show its window: " + asked.error());
  return 0;
}

// A signal ends the wait at once; a new owner (another start won the profile) shows its window.
std::optional<int> Application::wait_for_quitting_owner() {
  obs::log(obs::Level::info, "startup", "the process that owns this profile is quitting: waiting for it");
  const auto give_up = std::chrono::steady_clock::now() + kQuittingOwnerPatience;
  while (std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(kLockPoll);
    if (quitting_.load()) {
      obs::log(obs::Level::info, "startup", "asked to quit while waiting for the profile");
      return 0;
    }
    auto taken = try_take_lock();
    if (!taken) {
      obs::log(obs::Level::error, "startup", taken.error());
      return 1;
    }
    if (*taken) return std::nullopt;
    auto asked = platform::ask_owner_to_show(state_.app_data_dir, activation_token_, kLockPoll);
    if (asked && *asked == platform::OwnerAnswer::shows) {
      obs::log(obs::Level::info, "startup", "another start took this profile meanwhile: it shows its window");
      return 0;
    }
  }
  obs::log(obs::Level::error, "startup", "the process that owns this profile is still quitting");
  return 1;
}

void Application::listen_for_show_requests() {
  auto listener = platform::ShowRequestListener::start(state_.app_data_dir, [this](std::string token) {
    if (quitting_.load()) return false;
    loop_.post([this, token = std::move(token)] { window_.show(token); });
    return true;
  });
  if (!listener) {
    obs::log(obs::Level::warning, "startup",
             "a second start cannot bring this window forward: " + listener.error());
    return;
  }
  show_requests_ = std::move(*listener);
}

void Application::quit(int exit_code) {
  start_ending(exit_code);
  loop_.quit(exit_code);
}

trackers::RecorderContext Application::recorder_context() const {
  return {state_.auth, state_.captures, state_.control, state_.probes};
}

void Application::start_ending(int exit_code) {
  // Counted from here: the write below may wait on a store whose disk does not answer.
  quit_deadline().arm(kQuitBound, kOpenRecordsBound, exit_code);
  quitting_.store(true);
  // Before anything that can wait on the desktop: what is open comes from what the process holds;
  // what the store still cannot take then goes to the runtime folder (in memory) for the next start.
  // A second caller waits on the session lock until the first one's write is done.
  if (recording_.load()) {
    trackers::close_open_records(recorder_context());
    state_.captures->keep_held_for_next_start();
  }
  quit_deadline().open_records_written();
}

void Application::wind_down(int exit_code) {
  start_ending(exit_code);
  activity_thread_.reset();
  keyboard_thread_.reset();
  browser_thread_.reset();
  screenshot_thread_.reset();
  cleanup_thread_.reset();
  sync_worker_.reset();
  pool_.close();
  long_lane_.close();
  turn_lane_.close();
}

void Application::register_commands() {
  commands::register_shell_commands(dispatcher_, state_);
  commands::register_local_data_commands(dispatcher_, state_);
  commands::register_export_commands(dispatcher_, state_);
  commands::register_settings_commands(dispatcher_, state_);
  commands::register_tray_commands(dispatcher_, state_);
  commands::register_session_commands(dispatcher_, state_);
  commands::register_timer_commands(dispatcher_, state_);
  commands::register_passthrough_commands(dispatcher_, state_);
  commands::register_report_commands(dispatcher_, state_);
  commands::register_admin_commands(dispatcher_, state_);
  commands::register_team_commands(dispatcher_, state_);
  commands::register_feedback_commands(dispatcher_, state_);
  commands::register_privacy_commands(dispatcher_, state_);
  commands::register_page_memory_commands(dispatcher_);
}

void Application::attach_window_handlers() {
  window_.on_focus([this] {
    events_.emit("app-focused", nullptr);
    report_app_active();
  });
}

void Application::report_app_active() {
  if (!app_active_.pass(util::now_unix())) return;
  analytics_->track_event("app_active", loaded_settings_.locale, state_.analytics_session_id,
                          analytics::queue_dir_in(state_.app_data_dir));
}

}  // namespace app
