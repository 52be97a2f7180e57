#pragma once
// The window benchmarks' stage: the real window and web view on the app's own page, the real bridge
// and dispatcher (the local-data, export and shell commands) over a year-long personal store, and a
// heartbeat that measures how long the GTK main loop is held. Runs under an X display.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "commands/app_state.h"
#include "commands/dispatcher.h"
#include "commands/export_commands.h"
#include "commands/local_data_commands.h"
#include "commands/shell_commands.h"
#include "commands/shell_operations.h"
#include "settings/settings_file.h"
#include "shell/gtk_loop.h"
#include "shell/gtk_platform.h"
#include "shell/main_window.h"
#include "shell/web_bridge.h"
#include "support/page_probe.h"
#include "support/temp_dir.h"
#include "year_of_activity.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The longest time between two heartbeats while it is armed.
struct Heartbeat {
  bool armed = false;
  Clock::time_point last;
  Clock::duration longest{};

  static gboolean tick(gpointer self) {
    auto& beat = *static_cast<Heartbeat*>(self);
    auto now = Clock::now();
    if (beat.armed) beat.longest = std::max(beat.longest, now - beat.last);
    beat.last = now;
    return G_SOURCE_CONTINUE;
  }
  void arm() {
    armed = true;
    last = Clock::now();
    longest = {};
  }
};

// The window, its page and the bridge over a year-long personal capture.
struct Stage {
  support::TempDir dir;
  util::WorkerPool pool{2};
  commands::Dispatcher dispatcher{pool};
  commands::AppState state;
  shell::GtkLoop loop;
  platform::WindowModel model;
  std::unique_ptr<shell::MainWindow> window;
  std::unique_ptr<shell::GtkPlatform> platform;
  std::unique_ptr<commands::ShellOperations> operations;
  std::unique_ptr<shell::WebBridge> bridge;
  std::optional<support::PageProbe> probe;

  Stage() {
    fs_setup();
    window = std::make_unique<shell::MainWindow>(model, dir.path() / "web", [] {});
    model.set_backend(window.get());
    platform = std::make_unique<shell::GtkPlatform>(*window, [] { return util::Status(); });
    operations = std::make_unique<commands::ShellOperations>(*platform);
    bridge = std::make_unique<shell::WebBridge>(window->web_view(), loop, dispatcher, *operations);
    probe.emplace(window->web_view(), "bench");
    window->load_start_page();
    model.show();
    // The page is ready once its bridge answers.
    if (auto ready = run_in_page(
            "window.__ORVALUNE__.invoke('dashboard_data', {fromTs: 0, toTs: 1}).then(() => 'ready')");
        ready != "ready")
      die("the page never reached the bridge: " + ready);
    // The window maps once the page has painted or a few seconds have passed; mapping it waits on
    // the web process, which is no part of what is measured here.
    for (auto deadline = Clock::now() + std::chrono::seconds(30);
         !gtk_widget_get_mapped(window->widget()) && Clock::now() < deadline;)
      g_main_context_iteration(nullptr, TRUE);
    if (!gtk_widget_get_mapped(window->widget())) die("the window never mapped");
    settle(std::chrono::seconds(1));
  }

  // Turns the main loop for a while, so that the first paint is over.
  static void settle(Clock::duration wait) {
    for (auto until = Clock::now() + wait; Clock::now() < until;) {
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(5'000);
    }
  }

  void fs_setup() {
    settings::Settings s;
    s.local_only = true;
    s.launch_on_login = false;
    std::filesystem::create_directories(dir.path() / "captures" / "personal");
    if (!settings::save(dir.path() / "settings.json", s)) die("cannot write the settings");
    write_year_of_activity(dir.path() / "captures" / "personal" / "data.db");
    state.app_data_dir = dir.path();
    state.pool = &pool;
    state.auth = auth::AuthState::load(dir.path() / "session.json", /*personal=*/true, "http://127.0.0.1:9");
    state.captures = std::make_shared<storage::CaptureStore>(dir.path(), state.auth);
    state.control = std::make_shared<trackers::TrackerControl>();
    state.settings = std::make_shared<settings::SettingsState>(dir.path() / "settings.json", s);
    commands::register_local_data_commands(dispatcher, state);
    commands::register_export_commands(dispatcher, state);
    commands::register_shell_commands(dispatcher, state);
  }

  std::string run_in_page(const std::string& promise_script) {
    return probe->run(promise_script, std::chrono::seconds(300));
  }
};

}  // namespace bench
