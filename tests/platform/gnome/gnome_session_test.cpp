// The real binary in a headless GNOME Shell Wayland session (scripts/with-gnome-shell): our shell
// extension enabled the way a person does it, real Wayland and XWayland windows, input through
// Mutter's remote desktop. The cases run in order in one session: the first one enables the
// extension and logs in again, the others record with it.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/gnome/remote_keyboard.h"
#include "support/child_process.h"
#include "support/ipc_process.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;
using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

bool extension_enabled = false;  // set by the first case

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The session's variables for the application: the shell's data home, so that the extension it
// installs is the one the shell loads.
std::map<std::string, std::string> session_variables() {
  std::map<std::string, std::string> vars;
  for (const char* name :
       {"DBUS_SESSION_BUS_ADDRESS", "WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR",
        "XDG_SESSION_TYPE", "XDG_CURRENT_DESKTOP", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "HOME"})
    vars[name] = env(name);
  return vars;
}

fs::path app_data() {
  return fs::path(env("XDG_DATA_HOME")) / "com.halvoric.vemtotracking";
}

json personal_settings() {
  return json{{"theme", "system"},
              {"idle_threshold_s", 3},
              {"screenshot_interval_s", 3600},
              {"screenshot_retention_days", 30},
              {"domain_only", false},
              {"local_only", true},
              {"capture_screenshots", true},
              {"count_keystrokes", true},
              {"screenshot_skip_apps", json::array({"org.orvalune.Vault"})},
              {"launch_on_login", false},
              {"onboarding_completed", true},
              {"screenshot_consented", true},
              {"activity_counts_consented", true}};
}

// The application on a fresh profile in the session's data home.
std::unique_ptr<support::IpcProcess> start_app(const support::TempDir& root, const json& settings) {
  fs::remove_all(app_data());
  fs::create_directories(app_data());
  std::ofstream(app_data() / "settings.json") << settings.dump();
  auto app = std::make_unique<support::IpcProcess>(
      support::IpcEnvironment{.root = root.path(), .extra = session_variables()});
  EXPECT_TRUE(app->wait_event("ipc-ready"));
  return app;
}

json row(support::IpcProcess& app, const std::string& key) {
  const auto rows = app.call("permissions_status")["value"];
  for (const auto& r : rows)
    if (r["key"] == key) return r;
  return nullptr;
}

// The new login's XWayland, as the restart wrote it.
void take_new_xwayland() {
  std::ifstream lines(fs::path(env("ORV_GNOME_STATE")) / "xwayland.env");
  for (std::string line; std::getline(lines, line);) {
    const auto equals = line.find('=');
    if (equals != std::string::npos)
      setenv(line.substr(0, equals).c_str(), line.substr(equals + 1).c_str(), 1);
  }
}

template <class Predicate>
bool eventually(Predicate done, std::chrono::milliseconds wait = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// A window of ours; `x11` puts it on XWayland.
class TestWindow {
 public:
  TestWindow(const std::string& app_id, const std::string& title, bool x11)
      : child_({fs::path(support::orvalune_binary()).parent_path() / "gnome_test_window", app_id, title},
               environment(x11)) {}

  bool wait_for(const std::string& word, std::chrono::seconds wait = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    return child_.read_stdout_until(deadline, [&](const std::string& out) {
      return out.find(word + "\n", seen_) != std::string::npos;
    }) && (seen_ = child_.stdout_text().rfind(word + "\n") + word.size() + 1, true);
  }
  bool has_focus() {
    (void)child_.read_stdout_until(std::chrono::steady_clock::now() + 50ms,
                                   [](const std::string&) { return false; });
    const auto& out = child_.stdout_text();
    const auto in = out.rfind("focused\n");
    const auto away = out.rfind("unfocused\n");
    return in != std::string::npos && (away == std::string::npos || in > away + 2);
  }
  void close() { child_.close_stdin(), child_.wait_exit(5s); }
  pid_t pid() const { return child_.pid(); }
  const std::string& errors() { return child_.stderr_text(); }

 private:
  static std::vector<std::string> environment(bool x11) {
    std::vector<std::string> vars;
    for (char** entry = environ; *entry; ++entry) vars.emplace_back(*entry);
    vars.push_back(std::string("GDK_BACKEND=") + (x11 ? "x11" : "wayland"));
    return vars;
  }

  support::ChildProcess child_;
  std::size_t seen_ = 0;
};

// Escape closes the overview the shell opens at start; then the newest window has the focus.
void bring_to_front(TestWindow& window, support::RemoteKeyboard& keyboard) {
  ASSERT_TRUE(eventually([&] {
    if (window.has_focus()) return true;
    keyboard.key(1);
    return false;
  })) << "the window never got the focus";
}

TEST(GnomeExtension, EnabledOnRequestThenActiveAfterANewLogin) {
  support::TempDir root;
  {
    auto app = start_app(root, personal_settings());
    auto ours = row(*app, "gnome_extension");
    EXPECT_EQ(ours["state"], "denied") << ours;
    EXPECT_EQ(ours["reason"], "disabled")
        << "the files are installed, nothing is enabled behind the user's back";
    EXPECT_EQ(ours["can_request"], true);
    EXPECT_EQ(row(*app, "keystrokes")["state"], "unavailable");
    EXPECT_EQ(app->call("key_counting_status")["value"], json({{"available", false}}));
    EXPECT_EQ(row(*app, "tray_extension")["reason"], "not_installed");
    EXPECT_TRUE(
        fs::exists(fs::path(env("XDG_DATA_HOME")) / "gnome-shell/extensions/vemtotracking@halvoric.com/"
                                                    "extension.js"));

    ASSERT_TRUE(app->call("request_permission", {{"which", "gnome_extension"}})["ok"]);
    ours = row(*app, "gnome_extension");
    EXPECT_EQ(ours["reason"], "needs_login") << "a Wayland shell loads a new extension at the next login";
    EXPECT_EQ(ours["can_request"], false);
    EXPECT_EQ(app->close_and_wait(), 0);
  }
  ASSERT_EQ(std::system(env("ORV_GNOME_RESTART").c_str()), 0) << "log out and in again";
  take_new_xwayland();

  auto app = start_app(root, personal_settings());
  EXPECT_TRUE(eventually([&] { return row(*app, "gnome_extension")["state"] == "granted"; }));
  extension_enabled = true;

  // The extension answers our process alone.
  GDBusConnection* stranger = g_dbus_connection_new_for_address_sync(
      env("DBUS_SESSION_BUS_ADDRESS").c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  ASSERT_NE(stranger, nullptr);
  GError* error = nullptr;
  GVariant* answer = g_dbus_connection_call_sync(
      stranger, "com.halvoric.VemtoTracking.Shell", "/com/halvoric/VemtoTracking/Shell",
      "com.halvoric.VemtoTracking.Shell1", "FocusedWindow", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000,
      nullptr, &error);
  EXPECT_EQ(answer, nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(g_dbus_error_is_remote_error(error));
  EXPECT_STREQ(g_dbus_error_get_remote_error(error), "org.freedesktop.DBus.Error.AccessDenied");
  g_error_free(error);
  g_object_unref(stranger);
  EXPECT_EQ(app->close_and_wait(), 0);
}

TEST(GnomeRecording, RowsNameWaylandAndXWaylandWindowsWithoutIdleTime) {
  ASSERT_TRUE(extension_enabled) << "needs the case above";
  support::TempDir root;
  auto app = start_app(root, personal_settings());
  ASSERT_TRUE(app->call("set_paused", {{"paused", false}})["ok"]);
  support::RemoteKeyboard keyboard;
  ASSERT_TRUE(keyboard.error().empty()) << keyboard.error();

  TestWindow notes("org.orvalune.Notes", "notes.txt", false);
  ASSERT_TRUE(notes.wait_for("mapped"));
  bring_to_front(notes, keyboard);
  for (int i = 0; i < 12; ++i) {  // three seconds of typing, then more than the idle threshold
    keyboard.key(30);
    std::this_thread::sleep_for(250ms);
  }
  std::this_thread::sleep_for(6s);

  TestWindow vault("org.orvalune.Vault", "vault", true);  // on XWayland, a privacy app
  ASSERT_TRUE(vault.wait_for("mapped")) << vault.errors();
  ASSERT_TRUE(eventually([&] { return vault.has_focus(); })) << "the new window takes the focus";
  keyboard.key(30);
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(app->call("capture_now")["value"], 0) << "no shot while the privacy app is in front";

  vault.close();
  ASSERT_TRUE(eventually([&] { return notes.has_focus(); }));
  keyboard.key(30);
  std::this_thread::sleep_for(2s);
  auto shot = app->call("capture_now");
  EXPECT_EQ(shot["value"], 1) << shot << app->stderr_text();
  EXPECT_EQ(app->close_and_wait(), 0) << app->stderr_text();

  support::SqliteProbe store(app_data() / "captures" / "personal" / "data.db");
  const auto rows = store.texts(
      "SELECT app_name || '|' || IFNULL(window_title, '') || '|' || IFNULL(pid, 0) || '|' || duration_s "
      "FROM activity_sample ORDER BY ts");
  // The switch to the vault cut the first row, the switch back the second.
  ASSERT_GE(rows.size(), 2u) << ::testing::PrintToString(rows) << app->stderr_text();
  const std::string notes_row = "org.orvalune.Notes|notes.txt|" + std::to_string(notes.pid()) + "|";
  ASSERT_EQ(rows[0].rfind(notes_row, 0), 0u) << rows[0];
  // About three seconds typed; the idle seconds after them (six, three over the threshold) are out.
  const int typed = std::stoi(rows[0].substr(notes_row.size()));
  EXPECT_GE(typed, 2) << rows[0];
  EXPECT_LE(typed, 5) << rows[0];
  EXPECT_EQ(rows[1].rfind("org.orvalune.Vault|vault|" + std::to_string(vault.pid()) + "|", 0), 0u) << rows[1];
  EXPECT_EQ(store.integer("SELECT COUNT(*) FROM keystroke_bucket"), 0) << "key counts are unavailable, not 0";
  EXPECT_EQ(store.integer("SELECT COUNT(*) FROM screenshot"), 1);

  // The portal's file was read and removed.
  std::vector<fs::path> left;
  for (const auto& entry : fs::recursive_directory_iterator(env("HOME")))
    if (entry.path().extension() == ".png") left.push_back(entry.path());
  EXPECT_TRUE(left.empty()) << left.front();
}

}  // namespace
