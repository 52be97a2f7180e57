// The real binary in a headless GNOME Shell Wayland session (scripts/with-gnome-shell): our shell
// extension enabled the way a person does it, real Wayland and XWayland windows, input through
// Mutter's remote desktop. The cases run in order in one session: the first one enables the
// extension and logs in again, the others record with it.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webp/decode.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "platform/gnome/gnome_probes.h"
#include "platform/gnome/remote_keyboard.h"
#include "support/child_process.h"
#include "support/ipc_process.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "util/unique_fd.h"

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

// Ends the shell and starts it again, as logging out and back in does.
bool log_in_again() {
  if (std::system(env("ORV_GNOME_RESTART").c_str()) != 0) return false;
  take_new_xwayland();
  return true;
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

// A window of ours; `x11` puts it on XWayland. With a colour the window is that colour alone;
// `above` keeps it over every window, maximised, never taking the focus (XWayland only).
class TestWindow {
 public:
  TestWindow(const std::string& app_id, const std::string& title, bool x11, const std::string& colour = "",
             bool above = false)
      : child_(arguments(app_id, title, colour, above), environment(x11)) {}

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
  // A new title, or one of the window's commands ("app NAME", "window COLOUR TITLE").
  void send(const std::string& line) { child_.write_stdin(line + "\n"); }
  void close() { child_.close_stdin(), child_.wait_exit(5s); }
  pid_t pid() const { return child_.pid(); }
  const std::string& errors() { return child_.stderr_text(); }

 private:
  static std::vector<std::string> arguments(const std::string& app_id, const std::string& title,
                                            const std::string& colour, bool above) {
    std::vector<std::string> argv{fs::path(support::orvalune_binary()).parent_path() / "gnome_test_window",
                                  app_id, title};
    if (!colour.empty()) argv.push_back(colour);
    if (above) argv.push_back("above");
    return argv;
  }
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

// A connection of another program on the session bus.
class Stranger {
 public:
  Stranger()
      : bus_(g_dbus_connection_new_for_address_sync(
            env("DBUS_SESSION_BUS_ADDRESS").c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr)) {}
  ~Stranger() {
    if (bus_) g_object_unref(bus_);
  }
  GDBusConnection* bus() const { return bus_; }

  bool own(const char* name) {
    return call_bus("RequestName", g_variant_new("(su)", name, 4u /* DO_NOT_QUEUE */)) == 1;  // primary owner
  }
  void release(const char* name) { (void)call_bus("ReleaseName", g_variant_new("(s)", name)); }
  std::string owner(const char* name) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetNameOwner",
        g_variant_new("(s)", name), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply) return "";
    const char* unique = nullptr;
    g_variant_get(reply, "(&s)", &unique);
    std::string out = unique;
    g_variant_unref(reply);
    return out;
  }
  // Calls `method` of our extension; the remote error's name, empty when it answered.
  std::string call_extension(const char* method, GVariant* args) {
    GError* error = nullptr;
    GVariant* answer =
        g_dbus_connection_call_sync(bus_, "com.halvoric.VemtoTracking.Shell",
                                    "/com/halvoric/VemtoTracking/Shell", "com.halvoric.VemtoTracking.Shell1",
                                    method, args, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (answer) g_variant_unref(answer);
    if (!error) return "";
    char* name = g_dbus_error_get_remote_error(error);
    std::string out = name ? name : error->message;
    g_free(name);
    g_error_free(error);
    return out;
  }
  // Asks our extension for window `id`'s picture, handing over a file as the tracker does; the
  // remote error's name, empty when it answered.
  std::string ask_picture(std::uint64_t id, int file) {
    GUnixFDList* files = g_unix_fd_list_new_from_array(&file, 1);  // takes `file`
    GError* error = nullptr;
    GVariant* answer = g_dbus_connection_call_with_unix_fd_list_sync(
        bus_, "com.halvoric.VemtoTracking.Shell", "/com/halvoric/VemtoTracking/Shell",
        "com.halvoric.VemtoTracking.Shell1", "WindowPicture", g_variant_new("(th)", id, 0), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, files, nullptr, nullptr, &error);
    g_object_unref(files);
    if (answer) g_variant_unref(answer);
    if (!error) return "";
    char* name = g_dbus_error_get_remote_error(error);
    std::string out = name ? name : error->message;
    g_free(name);
    g_error_free(error);
    return out;
  }
  // A signal as our extension sends it to the tracker.
  void emit_to(const std::string& to, const char* member, GVariant* parameters) {
    g_dbus_connection_emit_signal(bus_, to.c_str(), "/com/halvoric/VemtoTracking/Shell",
                                  "com.halvoric.VemtoTracking.Shell1", member, parameters, nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }
  // What our extension sends the tracker, naming a window of the stranger's choosing.
  void report_focus(const std::string& to, const char* app_id) {
    GVariantBuilder window;
    g_variant_builder_init(&window, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&window, "{sv}", "app_id", g_variant_new_string(app_id));
    g_variant_builder_add(&window, "{sv}", "title", g_variant_new_string("spoofed"));
    g_dbus_connection_emit_signal(bus_, to.c_str(), "/com/halvoric/VemtoTracking/Shell",
                                  "com.halvoric.VemtoTracking.Shell1", "FocusChanged",
                                  g_variant_new("(a{sv})", &window), nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

 private:
  guint32 call_bus(const char* method, GVariant* args) {
    GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", method, args, G_VARIANT_TYPE("(u)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!reply) return 0;
    guint32 result = 0;
    g_variant_get(reply, "(u)", &result);
    g_variant_unref(reply);
    return result;
  }

  GDBusConnection* bus_;
};

void set_shell_switch(const char* key, bool value) {
  GSettings* settings = g_settings_new("org.gnome.shell");
  g_settings_set_boolean(settings, key, value);
  g_settings_sync();
  g_object_unref(settings);
}

bool shell_switch(const char* key) {
  GSettings* settings = g_settings_new("org.gnome.shell");
  const bool value = g_settings_get_boolean(settings, key);
  g_object_unref(settings);
  return value;
}

// Another program of the same user on either of the names the extension and we talk over: seen,
// logged and shown in the row; the reports of a program that is not GNOME Shell are never taken.
TEST(GnomeExtension, ProgramsHoldingOurNamesAreSeenAndNotTrusted) {
  support::TempDir root;
  Stranger stranger;
  ASSERT_NE(stranger.bus(), nullptr);
  ASSERT_TRUE(stranger.own("com.halvoric.VemtoTracking"));
  auto app = start_app(root, personal_settings());
  EXPECT_TRUE(eventually([&] { return row(*app, "gnome_extension")["reason"] == "name_taken"; }))
      << row(*app, "gnome_extension");
  EXPECT_EQ(row(*app, "gnome_extension")["state"], "denied");
  EXPECT_NE(app->stderr_text().find("another program holds our bus name"), std::string::npos);
  stranger.release("com.halvoric.VemtoTracking");
  EXPECT_TRUE(eventually([&] { return row(*app, "gnome_extension")["reason"] == "disabled"; }))
      << "the name is ours once it is free: " << row(*app, "gnome_extension");

  // A program posing as the extension, reporting a window of its choosing to us.
  ASSERT_TRUE(stranger.own("com.halvoric.VemtoTracking.Shell"));
  ASSERT_TRUE(app->call("set_paused", {{"paused", false}})["ok"]);
  const auto tracker = stranger.owner("com.halvoric.VemtoTracking");
  ASSERT_FALSE(tracker.empty());
  EXPECT_TRUE(eventually([&] {
    stranger.report_focus(tracker, "org.orvalune.Spoof");
    return row(*app, "gnome_extension")["reason"] == "name_held";
  })) << row(*app, "gnome_extension");
  EXPECT_EQ(row(*app, "gnome_extension")["state"], "denied");
  support::RemoteKeyboard keyboard;  // input, so that the seconds would count as work
  ASSERT_TRUE(keyboard.error().empty()) << keyboard.error();
  for (int i = 0; i < 20; ++i) {
    stranger.report_focus(tracker, "org.orvalune.Spoof");
    keyboard.key(42);  // shift: types nothing anywhere
    std::this_thread::sleep_for(150ms);
  }
  stranger.report_focus(tracker, "");  // no window: would close, and so write, a spoofed row
  // Closing writes the open interval too: a spoofed window taken at any moment above is written.
  EXPECT_EQ(app->close_and_wait(), 0);
  stranger.release("com.halvoric.VemtoTracking.Shell");
  support::SqliteProbe store(app_data() / "captures" / "personal" / "data.db");
  EXPECT_EQ(store.integer("SELECT COUNT(*) FROM activity_sample"), 0) << "the spoofed window was recorded";

  // Our extension is not on yet: no window's own picture, and no other privacy-mode shot.
  platform::GnomeProbes probes;
  EXPECT_EQ(probes.window_shot_kind(), platform::WindowShotKind::none);
}

TEST(GnomeExtension, EnabledOnRequestThenActiveAfterANewLogin) {
  support::TempDir root;
  {
    // GNOME's switch for all extensions off: Turn on says so and turns it on too.
    set_shell_switch("disable-user-extensions", true);
    auto app = start_app(root, personal_settings());
    auto ours = row(*app, "gnome_extension");
    EXPECT_EQ(ours["reason"], "extensions_off") << ours;
    EXPECT_EQ(ours["can_request"], true);
    ASSERT_TRUE(app->call("request_permission", {{"which", "gnome_extension"}})["ok"]);
    EXPECT_FALSE(shell_switch("disable-user-extensions"));
    EXPECT_EQ(row(*app, "gnome_extension")["reason"], "needs_login");
    EXPECT_EQ(app->close_and_wait(), 0);
    // Back to a person who has turned nothing on.
    GSettings* settings = g_settings_new("org.gnome.shell");
    g_settings_reset(settings, "enabled-extensions");
    g_settings_sync();
    g_object_unref(settings);
  }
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
  ASSERT_TRUE(log_in_again());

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

// After a GNOME upgrade the shell judges, at login, the files it found: ours for the old version
// are out of date to it even though the application has written the new ones since. The row says
// that a new login is needed, and the new login starts the extension.
TEST(GnomeExtension, AfterAnUpgradeTheRowSaysANewLoginIsNeeded) {
  ASSERT_TRUE(extension_enabled) << "needs the case above";
  const auto metadata =
      fs::path(env("XDG_DATA_HOME")) / "gnome-shell/extensions/vemtotracking@halvoric.com/metadata.json";
  auto meta = json::parse(std::ifstream(metadata));
  meta["shell-version"] = json::array({"42"});  // as written by the version before the upgrade
  std::ofstream(metadata) << meta.dump();
  ASSERT_TRUE(log_in_again());

  support::TempDir root;
  {
    auto app = start_app(root, personal_settings());
    const auto ours = row(*app, "gnome_extension");
    EXPECT_EQ(ours["state"], "denied") << ours;
    EXPECT_EQ(ours["reason"], "outdated");
    EXPECT_EQ(ours["can_request"], false);
    EXPECT_EQ(json::parse(std::ifstream(metadata))["shell-version"].front(), "43") << "rewritten at start";
    EXPECT_EQ(app->close_and_wait(), 0);
  }
  ASSERT_TRUE(log_in_again());
  auto app = start_app(root, personal_settings());
  EXPECT_TRUE(eventually([&] { return row(*app, "gnome_extension")["state"] == "granted"; }))
      << row(*app, "gnome_extension");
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
  for (int i = 0; i < 8; ++i) {  // two seconds of typing in the vault
    keyboard.key(30);
    std::this_thread::sleep_for(250ms);
  }
  support::SqliteProbe store(app_data() / "captures" / "personal" / "data.db");
  ASSERT_TRUE(eventually([&] { return store.integer("SELECT COUNT(*) FROM activity_sample") >= 1; }, 30s))
      << "the switch to the vault writes the notes' row";
  EXPECT_EQ(app->call("capture_now")["value"], 0) << "no shot while the privacy app is in front";

  vault.close();
  ASSERT_TRUE(eventually([&] { return notes.has_focus(); }));
  keyboard.key(30);
  json shot;
  EXPECT_TRUE(eventually([&] { return (shot = app->call("capture_now"))["value"] == 1; }, 30s))
      << shot << app->stderr_text();
  EXPECT_EQ(app->close_and_wait(), 0) << app->stderr_text();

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

// The portal's stored answer for programs outside a sandbox, as a person's click leaves it.
void set_portal_answer(const char* answer) {
  const std::string command =
      "gdbus call --session --dest org.freedesktop.impl.portal.PermissionStore "
      "--object-path /org/freedesktop/impl/portal/PermissionStore "
      "--method org.freedesktop.impl.portal.PermissionStore.SetPermission screenshot true screenshot '' "
      "\"['" +
      std::string(answer) + "']\" >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// GNOME keeps a "Deny" for good and answers every later request at once: the row says it was
// refused, offers no button that cannot work, and carries the command that makes GNOME ask again,
// which works on this GNOME.
TEST(GnomeScreenshots, ARefusalIsShownWithTheCommandThatUndoesIt) {
  set_portal_answer("no");
  support::TempDir root;
  auto app = start_app(root, personal_settings());
  const auto screen = row(*app, "screen_recording");
  EXPECT_EQ(screen["state"], "denied") << screen;
  EXPECT_EQ(screen["reason"], "refused");
  EXPECT_EQ(screen["can_request"], false);
  EXPECT_EQ(screen["can_open_settings"], false) << "GNOME Settings has no such switch";
  EXPECT_EQ(app->call("request_screen_recording")["value"], false);
  EXPECT_NE(app->stderr_text().find("refused"), std::string::npos) << app->stderr_text();
  ASSERT_TRUE(screen["command"].is_string()) << screen;
  ASSERT_EQ(std::system((screen["command"].get<std::string>() + " >/dev/null").c_str()), 0);
  EXPECT_TRUE(eventually([&] { return row(*app, "screen_recording")["reason"] == "ask_once"; }))
      << row(*app, "screen_recording");
  EXPECT_EQ(row(*app, "screen_recording")["can_request"], true);
  EXPECT_EQ(app->close_and_wait(), 0);
  set_portal_answer("yes");
}

// The virtual monitor at `scale` with Mutter's fractional scaling (logical layout): window frames
// stay in logical pixels, the portal's picture is in the monitor's.
void scale_monitor(double scale) {
  char exact[32];
  std::snprintf(exact, sizeof exact, "%.17g", scale);  // Mutter takes only the scales it lists
  const std::string command =
      "gsettings set org.gnome.mutter experimental-features \"['scale-monitor-framebuffer']\" && "
      "serial=$(gdbus call --session --dest org.gnome.Mutter.DisplayConfig --object-path "
      "/org/gnome/Mutter/DisplayConfig "
      "--method org.gnome.Mutter.DisplayConfig.GetCurrentState | sed 's/^(uint32 \\([0-9]*\\),.*/\\1/') && "
      "gdbus call --session --dest org.gnome.Mutter.DisplayConfig --object-path "
      "/org/gnome/Mutter/DisplayConfig "
      "--method org.gnome.Mutter.DisplayConfig.ApplyMonitorsConfig \"$serial\" 1 "
      "\"[(0, 0, " +
      std::string(exact) +
      ", uint32 0, true, [('Meta-0', '1280x720@60.000', @a{sv} {})])]\" "
      "\"{'layout-mode': <uint32 1>}\" >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

int newest_shot_width(support::SqliteProbe& store) {
  return static_cast<int>(store.integer("SELECT width FROM screenshot ORDER BY id DESC LIMIT 1"));
}

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

Picture newest_shot(support::SqliteProbe& store) {
  const auto path = store.texts("SELECT file_path FROM screenshot ORDER BY id DESC LIMIT 1");
  if (path.empty()) return {};
  std::ifstream in(path.front(), std::ios::binary);
  const std::string webp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Picture picture;
  std::uint8_t* pixels = WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(webp.data()), webp.size(),
                                        &picture.width, &picture.height);
  if (pixels) picture.rgba.assign(pixels, pixels + std::size_t(picture.width) * picture.height * 4);
  WebPFree(pixels);
  return picture;
}

// The share of the RGBA pixels near the colour 0xRRGGBB (shots are lossy WebP).
double share_of(std::span<const std::uint8_t> rgba, std::uint32_t colour) {
  if (rgba.empty()) return 0;
  std::size_t near = 0;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    bool close = true;
    for (int c = 0; c < 3; ++c)
      close = close && std::abs(int(rgba[i + c]) - int((colour >> (16 - 8 * c)) & 0xff)) < 48;
    near += close;
  }
  return double(near) / double(rgba.size() / 4);
}

constexpr std::uint32_t kWhite = 0xffffff;
constexpr std::uint32_t kRed = 0xff0000;

// The front window's shot is that window whole at every scale: at 1.5 (the nearest Mutter offers
// for 1280 x 720) the window draws itself at twice its logical size, and the shot is that picture
// whole, not a part of it nor the desktop beside it.
TEST(GnomeScreenshots, TheFrontWindowsShotIsTheWholeWindowAtAFractionalScale) {
  ASSERT_TRUE(extension_enabled) << "needs the first cases";
  support::TempDir root;
  auto app = start_app(root, personal_settings());
  ASSERT_TRUE(app->call("set_paused", {{"paused", false}})["ok"]);
  support::RemoteKeyboard keyboard;
  TestWindow notes("org.orvalune.Notes", "notes.txt", false, "#ffffff");
  ASSERT_TRUE(notes.wait_for("mapped"));
  bring_to_front(notes, keyboard);
  json shot;
  ASSERT_TRUE(eventually([&] { return (shot = app->call("capture_now"))["value"] == 1; }, 30s))
      << shot << row(*app, "screen_recording") << row(*app, "gnome_extension") << app->stderr_text();
  support::SqliteProbe store(app_data() / "captures" / "personal" / "data.db");
  const auto at_one = newest_shot(store);

  scale_monitor(1.5094339847564697);  // 1280 / 848: what Mutter lists for this mode
  // Once the window is drawn at the new scale, its shot is no longer the size it was.
  ASSERT_TRUE(eventually(
      [&] { return app->call("capture_now")["value"] == 1 && newest_shot_width(store) != at_one.width; },
      30s))
      << app->stderr_text();
  const auto scaled = newest_shot(store);
  EXPECT_NEAR(double(scaled.width) / at_one.width, 2.0, 0.03) << at_one.width << " then " << scaled.width;
  EXPECT_NEAR(double(scaled.height) / at_one.height, 2.0, 0.03) << at_one.height << " then " << scaled.height;
  EXPECT_GT(share_of(scaled.rgba, kWhite), 0.6) << "the window alone";
  scale_monitor(1.0);
  EXPECT_EQ(app->close_and_wait(), 0);
}

// Privacy mode's shot is the front window's own picture: another window kept above it
// (here one that covers the screen) is in no kept shot, and each shot is the front window whole.
TEST(GnomeScreenshots, PrivacyModeShotsHoldTheFrontWindowAloneUnderAnother) {
  ASSERT_TRUE(extension_enabled) << "needs the first cases";
  support::TempDir root;
  auto app = start_app(root, personal_settings());
  ASSERT_TRUE(app->call("set_paused", {{"paused", false}})["ok"]);
  support::RemoteKeyboard keyboard;
  TestWindow front("org.orvalune.Notes", "notes.txt", false, "#ffffff");
  ASSERT_TRUE(front.wait_for("mapped"));
  bring_to_front(front, keyboard);
  support::SqliteProbe store(app_data() / "captures" / "personal" / "data.db");
  ASSERT_TRUE(eventually([&] { return app->call("capture_now")["value"] == 1; }, 30s)) << app->stderr_text();
  const auto plain = newest_shot(store);
  ASSERT_GT(share_of(plain.rgba, kWhite), 0.6)
      << "the front window alone: " << plain.width << "x" << plain.height;

  TestWindow cover("org.orvalune.Cover", "cover", true, "#ff0000", true);
  ASSERT_TRUE(cover.wait_for("mapped")) << cover.errors();
  ASSERT_TRUE(front.has_focus()) << "the cover takes no focus";
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(app->call("capture_now")["value"], 1) << app->stderr_text();
    const auto covered = newest_shot(store);
    EXPECT_EQ(share_of(covered.rgba, kRed), 0) << "shot " << i << " holds the window over the front one";
    EXPECT_EQ(covered.width, plain.width) << "the front window whole";
    EXPECT_EQ(covered.height, plain.height);
  }
  EXPECT_EQ(app->close_and_wait(), 0);
}

// Our icon in the top bar as our extension tells our process, or why it cannot say.
json status_icon(support::IpcProcess& app) {
  auto answer = app.call("test:status_icon");
  return answer["ok"] == true ? answer["value"] : json{{"error", answer["error"]}};
}

json item_of(const json& icon, const std::string& id) {
  for (const auto& item : icon["items"])
    if (item[0] == id) return item;
  return nullptr;
}

constexpr int kPrimary = 272;
constexpr int kSecondary = 273;

// A click in the middle of the box [x, y, width, height] of the stage.
void click_in(support::RemoteKeyboard& input, int x, int y, int width, int height, int button) {
  input.point_at(x + width / 2, y + height / 2);
  input.click(button);
}

std::vector<std::string> labels_of_tray(const json& items) {
  std::vector<std::string> labels;
  for (const auto& item : items) {
    if (item["id"] == "-") continue;
    labels.push_back(item["label"]);
    for (const auto& child : item["children"]) labels.push_back(child["label"]);
  }
  return labels;
}

// GNOME without a tray: our own icon in the top bar shows what the tray shows, in the person's
// language, follows the state, and its clicks reach our process: the icon opens the window, the
// menu's Stop pauses recording.
TEST(GnomeTopBar, WithoutATrayOurIconShowsTheTrayAndItsClicksReachUs) {
  ASSERT_TRUE(extension_enabled) << "needs the first cases";
  support::TempDir root;
  auto settings = personal_settings();
  settings["locale"] = "fr";
  auto app = start_app(root, settings);
  ASSERT_TRUE(app->call("set_paused", {{"paused", false}})["ok"]);
  json icon;
  json tray;
  ASSERT_TRUE(eventually([&] {
    icon = status_icon(*app);
    tray = app->call("test:tray")["value"];
    return icon["shown"] == true && icon["icon"] == tray["icon"] && icon["name"] == tray["tooltip"];
  })) << icon
      << tray << app->stderr_text();
  std::vector<std::string> labels;
  for (const auto& item : icon["items"]) labels.push_back(item[1]);
  EXPECT_EQ(labels, labels_of_tray(tray["items"]));
  EXPECT_EQ(labels.front(), "Ouvrir l'interface");
  EXPECT_EQ(item_of(icon, "start")[2], false) << "enabled as in the tray";

  ASSERT_TRUE(app->call("set_paused", {{"paused", true}})["ok"]);
  EXPECT_TRUE(eventually([&] { return status_icon(*app)["icon"] == "paused"; })) << status_icon(*app);
  ASSERT_TRUE(app->call("set_paused", {{"paused", false}})["ok"]);
  ASSERT_TRUE(eventually([&] { return (icon = status_icon(*app))["icon"] != "paused"; })) << icon;

  // The remote input's own indicator joins the top bar: where our icon is, is asked after it.
  support::RemoteKeyboard input;
  ASSERT_TRUE(input.error().empty()) << input.error();
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(app->call("test:window_event", {{"event", "close"}})["ok"]);
  ASSERT_EQ(app->call("test:window")["value"]["visible"], false);
  const json box = status_icon(*app)["box"];
  click_in(input, box[0], box[1], box[2], box[3], kPrimary);
  EXPECT_TRUE(eventually([&] { return app->call("test:window")["value"]["visible"] == true; }))
      << "a click on the icon shows the window: " << status_icon(*app);
  EXPECT_EQ(status_icon(*app)["menu_open"], false);

  click_in(input, box[0], box[1], box[2], box[3], kSecondary);
  ASSERT_TRUE(eventually([&] { return (icon = status_icon(*app))["menu_open"] == true; })) << icon;
  // Where the menu ends up once it has slid open: the item stays put between two looks.
  json stop;
  ASSERT_TRUE(eventually([&] {
    const auto before = std::exchange(stop, item_of(status_icon(*app), "stop"));
    return stop.is_array() && stop == before;
  })) << status_icon(*app);
  ASSERT_TRUE(stop.is_array()) << icon;
  // Straight from the icon to the item: passing over other buttons of the top bar would close it.
  input.move_by(stop[3].get<int>() + stop[5].get<int>() / 2 - (box[0].get<int>() + box[2].get<int>() / 2),
                stop[4].get<int>() + stop[6].get<int>() / 2 - (box[1].get<int>() + box[3].get<int>() / 2));
  input.click(kPrimary);
  EXPECT_TRUE(eventually([&] { return app->call("test:tray")["value"]["icon"] == "paused"; }))
      << stop << status_icon(*app);
  EXPECT_TRUE(eventually([&] { return status_icon(*app)["icon"] == "paused"; }));
  EXPECT_EQ(app->close_and_wait(), 0);
}

// Only our process feeds, reads or brings forward through the extension, and only the extension
// inside GNOME Shell clicks our items.
TEST(GnomeTopBar, OtherProgramsNeitherFeedReadNorClickIt) {
  ASSERT_TRUE(extension_enabled) << "needs the first cases";
  support::TempDir root;
  auto app = start_app(root, personal_settings());
  ASSERT_TRUE(app->call("set_paused", {{"paused", false}})["ok"]);
  ASSERT_TRUE(eventually([&] { return status_icon(*app)["shown"] == true; })) << app->stderr_text();
  Stranger stranger;
  const std::pair<const char*, GVariant*> calls[] = {
      {"SetStatus", g_variant_new_parsed("({'icon': <'paused'>},)")},
      {"StatusIcon", nullptr},
      {"ActivateOwnWindow", nullptr},
  };
  for (const auto& [method, args] : calls)
    EXPECT_EQ(stranger.call_extension(method, args), "org.freedesktop.DBus.Error.AccessDenied") << method;
  // A window's picture goes to our process alone: the file handed over stays empty.
  util::UniqueFd picture(memfd_create("picture", MFD_CLOEXEC));
  struct stat written {};
  for (std::uint64_t id = 0; id < 8; ++id)
    EXPECT_EQ(stranger.ask_picture(id, dup(picture.get())), "org.freedesktop.DBus.Error.AccessDenied") << id;
  ASSERT_EQ(fstat(picture.get(), &written), 0);
  EXPECT_EQ(written.st_size, 0);
  EXPECT_NE(status_icon(*app)["icon"], "paused");

  const auto tracker = stranger.owner("com.halvoric.VemtoTracking");
  for (const char* id : {"stop", "quit"})
    stranger.emit_to(tracker, "ItemActivated", g_variant_new("(s)", id));
  std::this_thread::sleep_for(1s);
  EXPECT_NE(app->call("test:tray")["value"]["icon"], "paused") << "a stranger's click was taken";
  EXPECT_EQ(app->close_and_wait(), 0) << "still running until now";
}

// With a tray host on the bus (the AppIndicator extension) the tray shows our icon: ours stays out
// of the top bar, and follows the host as it comes and goes.
TEST(GnomeTopBar, HiddenWhileATrayHostIsThere) {
  ASSERT_TRUE(extension_enabled) << "needs the first cases";
  Stranger host;
  ASSERT_TRUE(host.own("org.kde.StatusNotifierWatcher"));
  support::TempDir root;
  auto app = start_app(root, personal_settings());
  ASSERT_TRUE(
      eventually([&] { return !app->call("test:tray")["value"]["tooltip"].get<std::string>().empty(); }));
  std::this_thread::sleep_for(2s);  // a second render has reached the extension
  EXPECT_EQ(status_icon(*app)["shown"], false);
  host.release("org.kde.StatusNotifierWatcher");
  EXPECT_TRUE(eventually([&] { return status_icon(*app)["shown"] == true; }));
  ASSERT_TRUE(host.own("org.kde.StatusNotifierWatcher"));
  EXPECT_TRUE(eventually([&] { return status_icon(*app)["shown"] == false; }));
  host.release("org.kde.StatusNotifierWatcher");
  EXPECT_EQ(app->close_and_wait(), 0);
}

// The real window (GTK and WebKit, on the session's Wayland, not XWayland), driven through its
// test page port.
class WindowApp {
 public:
  explicit WindowApp(const support::TempDir& root) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
      throw std::runtime_error("socketpair");
    port_ = pair[0];
    child_ = std::make_unique<support::ChildProcess>(
        std::vector<std::string>{support::orvalune_binary(), "--test-page-fd=3"}, environment(root), pair[1]);
    ::close(pair[1]);
  }
  ~WindowApp() { ::close(port_); }

  static std::vector<std::string> environment(const support::TempDir& root) {
    auto vars = session_variables();
    vars["GDK_BACKEND"] = "wayland";
    vars["NO_AT_BRIDGE"] = "1";
    return support::isolated_environment(root.path(), "http://127.0.0.1:9", vars);
  }

  // The answer to `line` (a control or a script), null at the deadline.
  json ask(json line) {
    line["id"] = ++last_id_;
    const auto text = line.dump() + "\n";
    if (::write(port_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return nullptr;
    for (auto answer = next(); !answer.is_null(); answer = next())
      if (answer["id"] == last_id_) return answer;
    return nullptr;
  }
  json window() { return ask({{"control", "test:window"}})["value"]; }
  bool wait_event(const std::string& name) {
    for (auto line = next(); !line.is_null(); line = next())
      if (line["event"] == name) return true;
    return false;
  }
  support::ChildProcess& process() { return *child_; }

 private:
  json next(std::chrono::seconds wait = 30s) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
      if (const auto end = buffer_.find('\n'); end != std::string::npos) {
        auto line = json::parse(buffer_.substr(0, end), nullptr, false);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{port_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return nullptr;
      char chunk[4096];
      const auto got = ::read(port_, chunk, sizeof chunk);
      if (got <= 0) return nullptr;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  int port_ = -1;
  std::unique_ptr<support::ChildProcess> child_;
  std::string buffer_;
  long last_id_ = 0;
};

// A second start carries no activation token when started from a terminal or a script, so GNOME
// refuses the window's own present ("is ready"): our extension brings it forward instead. With our
// icon in the top bar, a closed window can come back from there: closing hides it.
TEST(GnomeWindow, ASecondStartBringsTheMinimisedWaylandWindowForward) {
  ASSERT_TRUE(extension_enabled) << "needs the first cases";
  support::TempDir root;
  fs::remove_all(app_data());
  fs::create_directories(app_data());
  std::ofstream(app_data() / "settings.json") << personal_settings().dump();
  WindowApp app(root);
  ASSERT_TRUE(app.wait_event("window-mapped")) << app.process().stderr_text();
  support::RemoteKeyboard keyboard;
  ASSERT_TRUE(eventually(
      [&] {
        if (app.window()["focused"] == true) return true;
        keyboard.key(1);  // out of the overview
        return false;
      },
      30s))
      << app.process().stderr_text();

  ASSERT_TRUE(eventually(
      [&] {
        return app.ask({{"script",
                         // Stock GNOME's layout draws close alone: minimise as its button would.
                         "window.__ORVALUNE__.invoke('plugin:window|minimize', {}); return true;"}})["ok"] ==
               true;
      },
      30s));
  ASSERT_TRUE(eventually([&] { return app.window()["focused"] == false; })) << "minimised";

  support::ChildProcess second({support::orvalune_binary()}, WindowApp::environment(root));
  EXPECT_EQ(second.wait_exit(20s), 0) << second.stderr_text();
  EXPECT_TRUE(eventually([&] { return app.window()["focused"] == true; })) << app.process().stderr_text();
  EXPECT_EQ(app.window()["visible"], true);

  // Our icon in the top bar brings a hidden window back: closing hides the window.
  ASSERT_EQ(
      app.ask({{"script", "document.querySelector('.window-control--close').click(); return true;"}})["ok"],
      true);
  EXPECT_TRUE(eventually([&] { return app.window()["visible"] == false; })) << app.process().stderr_text();
  app.process().signal(SIGTERM);
  EXPECT_EQ(app.process().wait_exit(20s), 0);
}

// From here on the test program stands in for the tracker: it writes our extension's files for its
// own path, as the application does at every start, and logs in again so that the shell loads them.
bool tests_are_the_tracker = false;

// The window the probes list as in front once it has the title `title`.
platform::WindowInfo listed(platform::GnomeProbes& probes, const std::string& title) {
  std::optional<platform::WindowInfo> found;
  EXPECT_TRUE(eventually([&] {
    auto windows = probes.windows();
    if (windows && windows->size() == 1 && (*windows)[0].title == title) found = (*windows)[0];
    return found.has_value();
  })) << title;
  return found.value_or(platform::WindowInfo{});
}

// The front window's shot as the recorder takes it: listed, then shot. None while another window
// is in front or the shot was refused.
util::Result<platform::RgbaImage> front_shot(platform::GnomeProbes& probes, const std::string& title) {
  auto windows = probes.windows();
  if (!windows || windows->size() != 1 || (*windows)[0].title != title) return util::err("not in front");
  return probes.capture_window((*windows)[0].id);
}

// A start of the tracker from another path than the one the shell loaded our extension for (an
// update, a moved build): the extension refuses it, no privacy-mode shot is taken, and the row asks
// for the new login that loads the files this start wrote.
TEST(GnomeOwnProgram, AStartFromAnotherPathIsRefusedUntilANewLogin) {
  ASSERT_TRUE(extension_enabled) << "needs the first cases";
  { platform::GnomeProbes installer; }  // our files, for this program
  ASSERT_TRUE(log_in_again());
  tests_are_the_tracker = true;

  support::TempDir root;
  auto app = start_app(root, personal_settings());  // its files, for its own path, from the next login
  ASSERT_TRUE(app->call("set_paused", {{"paused", false}})["ok"]);
  EXPECT_TRUE(eventually([&] { return row(*app, "gnome_extension")["reason"] == "needs_login"; }))
      << row(*app, "gnome_extension") << app->stderr_text();
  EXPECT_EQ(row(*app, "gnome_extension")["state"], "denied");
  EXPECT_EQ(row(*app, "gnome_extension")["can_request"], false);
  support::RemoteKeyboard keyboard;
  TestWindow notes("org.orvalune.Notes", "notes.txt", false, "#ffffff");
  ASSERT_TRUE(notes.wait_for("mapped"));
  bring_to_front(notes, keyboard);
  EXPECT_EQ(app->call("capture_now")["value"], 0) << "no window shot, and no part of the screen instead";
  EXPECT_EQ(app->close_and_wait(), 0);
}

// The extension paints only the window in front, for the tracker alone. The tracker running: a
// window behind is refused, and said once in the log until a shot is kept. The tracker stopped:
// another program that takes its name gets neither the front window, nor its picture, nor the
// picture of the window behind, nor the top bar's icon or our window, nor any signal.
TEST(GnomeOwnProgram, OnlyTheTrackerGetsAPictureAndOnlyOfTheWindowInFront) {
  ASSERT_TRUE(tests_are_the_tracker) << "needs the case above";
  auto probes = std::make_unique<platform::GnomeProbes>();
  support::RemoteKeyboard keyboard;
  TestWindow chat("org.orvalune.Chat", "secret chat", false, "#ff0000");
  ASSERT_TRUE(chat.wait_for("mapped"));
  bring_to_front(chat, keyboard);
  const auto behind = listed(*probes, "secret chat");
  TestWindow sheet("org.orvalune.Sheet", "spreadsheet", false, "#ffffff");
  ASSERT_TRUE(sheet.wait_for("mapped"));
  ASSERT_TRUE(eventually([&] {
    const auto front = probes->front_window();
    return front && front->title == "spreadsheet";
  }));

  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    const auto shot = probes->capture_window(behind.id);  // judged while it was in front
    ASSERT_FALSE(shot) << "a picture of the window behind, " << share_of(shot->pixels, kRed) * 100
                       << " % red";
    EXPECT_EQ(shot.error(), "the window is not in front");
  }
  util::Result<platform::RgbaImage> plain = util::err("none yet");
  EXPECT_TRUE(eventually([&] { return bool(plain = front_shot(*probes, "spreadsheet")); })) << plain.error();
  const std::string log = ::testing::internal::GetCapturedStderr();
  if (plain) EXPECT_GT(share_of(plain->pixels, kWhite), 0.6);
  const std::string line = "privacy mode took no window shot: the window is not in front";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << "said at every shot:\n" << log;
  const auto front = listed(*probes, "spreadsheet");

  probes.reset();  // the tracker stopped: its name is free
  support::ChildProcess stranger({fs::path(support::orvalune_binary()).parent_path() / "gnome_bus_stranger",
                                  std::to_string(front.id), std::to_string(behind.id)},
                                 {"DBUS_SESSION_BUS_ADDRESS=" + env("DBUS_SESSION_BUS_ADDRESS")});
  (void)stranger.read_stdout_until(std::chrono::steady_clock::now() + 30s, [](const std::string& out) {
    const auto last = out.find("signals ");
    return last != std::string::npos && out.find('\n', last) != std::string::npos;
  });
  ASSERT_EQ(stranger.wait_exit(10s), 0) << stranger.stdout_text() << stranger.stderr_text();
  std::istringstream answers(stranger.stdout_text());
  std::vector<std::string> lines;
  for (std::string answer; std::getline(answers, answer);) lines.push_back(answer);
  const std::string denied = "org.freedesktop.DBus.Error.AccessDenied";
  const std::vector<std::string> expected{
      "FocusedWindow " + denied,
      "StatusIcon " + denied,
      "SetStatus " + denied,
      "ActivateOwnWindow " + denied,
      "WindowPicture " + std::to_string(front.id) + " " + denied + " (0 bytes written)",
      "WindowPicture " + std::to_string(behind.id) + " " + denied + " (0 bytes written)",
      "signals 0"};
  EXPECT_EQ(lines, expected);
}

// Shots asked as often as a recorder could, from the moment a window comes to the front and while
// it is maximised and restored, by a program that takes 300 ms to draw each new size: on XWayland
// and on Wayland no kept shot is black where the window was not drawn yet, and the window is shot
// again once drawn.
TEST(GnomeOwnProgram, NewAndResizedWindowsGiveNoUndrawnShot) {
  ASSERT_TRUE(tests_are_the_tracker) << "needs the first case of its group";
  platform::GnomeProbes probes;
  ::setenv("ORV_TEST_WINDOW_REDRAW_MS", "300", 1);
  for (const bool x11 : {true, false}) {
    const std::string title = x11 ? "red on XWayland" : "red on Wayland";
    TestWindow window("org.orvalune.Red", title, x11, "#ff0000");
    for (const char* change : {"", "maximize", "unmaximize"}) {
      if (*change) window.send(change);
      double worst = 0;
      const auto until = std::chrono::steady_clock::now() + 1500ms;
      while (std::chrono::steady_clock::now() < until) {
        if (const auto shot = front_shot(probes, title))
          worst = std::max(worst, share_of(shot->pixels, 0x000000));
        std::this_thread::sleep_for(5ms);
      }
      const std::string moment = title + (*change ? std::string(", ") + change : ", new");
      EXPECT_LE(worst, 0.02) << moment << ": a kept shot is " << worst * 100 << " % black";
      EXPECT_TRUE(eventually([&] {
        const auto shot = front_shot(probes, title);
        return shot && share_of(shot->pixels, kRed) > 0.6;
      })) << moment
          << ": never shot once drawn";
    }
  }
  ::unsetenv("ORV_TEST_WINDOW_REDRAW_MS");
}

// The shot names one window, by the shell's id: when that window's title or application changed
// after the recorder judged it, the shot is not kept; when another window of the same program
// comes forward, no shot is kept, neither of the window judged (now behind) nor of the one in
// front. Our process is the tracker here, asking as the screenshot recorder does.
TEST(GnomeOwnProgram, AWindowShotIsOfTheWindowAsItWasJudged) {
  ASSERT_TRUE(tests_are_the_tracker) << "needs the first case of its group";
  platform::GnomeProbes probes;
  support::RemoteKeyboard keyboard;
  TestWindow work("org.orvalune.Notes", "work", false, "#ffffff");
  ASSERT_TRUE(work.wait_for("mapped"));
  bring_to_front(work, keyboard);
  auto judged = [&](const std::string& app_id, const std::string& title) {
    std::optional<platform::WindowInfo> listed;
    EXPECT_TRUE(eventually([&] {
      auto windows = probes.windows();
      if (windows && windows->size() == 1 && (*windows)[0].app_name == app_id && (*windows)[0].title == title)
        listed = (*windows)[0];
      return listed.has_value();
    })) << app_id
        << " " << title;
    return listed.value_or(platform::WindowInfo{});
  };
  auto shown = [&](const std::string& app_id, const std::string& title) {
    return eventually([&] {
      const auto front = probes.front_window();
      return front && front->app_name == app_id && front->title == title;
    });
  };
  EXPECT_TRUE(eventually([&] { return probes.window_shot_kind() == platform::WindowShotKind::own_picture; }));
  util::Result<platform::RgbaImage> plain = util::err("none yet");
  ASSERT_TRUE(eventually([&] { return bool(plain = front_shot(probes, "work")); })) << plain.error();
  EXPECT_GT(share_of(plain->pixels, kWhite), 0.6);

  struct Change {
    const char* name;
    const char* line;
    const char* app_id;  // before and after
    const char* title;   // after
  };
  const Change changes[] = {
      {"a new title", "private chat", "org.orvalune.Notes", "private chat"},
      {"an application on the privacy list", "app org.orvalune.Vault", "org.orvalune.Vault", "private chat"},
  };
  std::string title = "work";
  std::string app_id = "org.orvalune.Notes";
  for (const auto& change : changes) {
    const auto before = judged(app_id, title);
    work.send(change.line);
    ASSERT_TRUE(shown(change.app_id, change.title)) << change.name;
    EXPECT_FALSE(probes.capture_window(before.id)) << change.name << ": a shot of the window as it is now";
    app_id = change.app_id;
    title = change.title;
  }

  const auto before = judged(app_id, title);
  work.send("window #ff0000 private");
  ASSERT_TRUE(work.wait_for("other-mapped"));
  ASSERT_TRUE(shown("org.orvalune.Notes", "private")) << "the second window is in front";
  const auto shot = probes.capture_window(before.id);
  EXPECT_FALSE(shot) << "a shot of a window behind, " << share_of(shot->pixels, kWhite) * 100 << " % white";
}

}  // namespace
