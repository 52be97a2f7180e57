// The KDE Plasma backend on a real headless KWin (scripts/with-kwin): our KWin script names the
// active window, idle time comes from the compositor, screenshots from KWin's ScreenShot2.
#include <gio/gio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "desktop_cases.h"
#include "fake_keyboard.h"
#include "platform/kde/kde_probes.h"
#include "platform/make_probes.h"
#include "platform/wayland/bus_call.h"
#include "support/saved_shot.h"

namespace {

support::DesktopUnderTest kwin() {
  return {.make_probes = [] { return std::make_shared<platform::KdeProbes>(); },
          .type_keys = [] { ASSERT_TRUE(support::type_on_kwin()); },
          .gives_pids = true};
}

TEST(KdeDesktop, IsTheBackendChosenOnAPlasmaSession) {
  auto probes = platform::make_probes();
  EXPECT_NE(dynamic_cast<platform::KdeProbes*>(probes.get()), nullptr);
  EXPECT_FALSE(probes->key_counting_available());
}

TEST(KdeDesktop, FrontWindowNamesApplicationTitleAndPid) {
  support::front_window_case(kwin());
}

TEST(KdeDesktop, RecordsActiveSecondsWithoutTheIdlePartAndCutsRowsAtASwitch) {
  support::recording_case(kwin());
}

// Our desktop entry, installed for this test program: KWin grants its restricted interfaces to the
// program whose path the entry's Exec names.
void install_desktop_entry() {
  std::ifstream in(ORV_DESKTOP_ENTRY);
  std::string entry((std::istreambuf_iterator<char>(in)), {});
  const std::string exec = "Exec=orvalune";
  ASSERT_NE(entry.find(exec), std::string::npos);
  entry.replace(entry.find(exec), exec.size(),
                "Exec=" + std::filesystem::read_symlink("/proc/self/exe").string());
  const std::filesystem::path dir = std::filesystem::path(g_get_user_data_dir()) / "applications";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "com.halvoric.vemtotracking.desktop") << entry;
}

TEST(KdeDesktop, ScreenshotsNeedOurDesktopEntry) {
  platform::KdeProbes probes;
  auto displays = probes.displays();
  ASSERT_TRUE(displays && !displays->empty());
  // KWin is asked once, and the row says why and what to do.
  const auto status = probes.screen_capture_status();
  EXPECT_FALSE(status.allowed);
  EXPECT_EQ(status.reason, "no_desktop_entry");
  EXPECT_FALSE(status.can_request) << "no Request can change KWin's mind";
  EXPECT_FALSE(probes.screen_capture_allowed());
  auto refused = probes.capture_display(displays->front());
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("not authorized"), std::string::npos) << refused.error();
  // KWin's application cache notices a new entry by modification times in whole seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  install_desktop_entry();
  std::string error;
  EXPECT_TRUE(support::soon([&] {
    auto taken = probes.capture_display(displays->front());
    if (!taken) error = taken.error();
    return taken.ok();
  })) << error;
  EXPECT_TRUE(probes.screen_capture_status().allowed);
}

TEST(KdeDesktop, TakesTheFrontWindowAndSkipsAPrivacyApp) {
  install_desktop_entry();
  support::screenshot_case(kwin());
}

// Runs a KWin script of the test's, as KWin's own scripts run, and leaves it loaded.
void run_kwin_script(const std::string& text) {
  const auto file = std::filesystem::path(g_get_user_runtime_dir()) / "orv-test-layout.js";
  std::ofstream(file) << text;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  const platform::wayland::BusAddress scripting{"org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting"};
  auto loaded = platform::wayland::call(bus, scripting, "loadScript",
                                        g_variant_new("(ss)", file.c_str(), "orv_test_layout"), "(i)", 5000);
  ASSERT_TRUE(loaded) << loaded.error();
  auto started = platform::wayland::call(bus, scripting, "start", nullptr, "()", 5000);
  ASSERT_TRUE(started) << started.error();
  g_object_unref(bus);
}

// The chat window stays above the front window, maximised, over part of it: KWin's shot of the
// front window is its own picture, none of the chat's colour in it.
TEST(KdeDesktop, AWindowOverTheFrontWindowIsNotInItsShot) {
  install_desktop_entry();
  support::CaptureWorld world;
  platform::KdeProbes probes;
  support::TestWindow front(support::WindowKind::wayland, "orv-editor", "notes.txt", "#cc2211");
  ASSERT_TRUE(support::soon([&] { return support::front_is(probes, "orv-editor", "notes.txt"); }));
  support::TestWindow chat(support::WindowKind::wayland, "orv-chat", "chat", "#11cc22");
  ASSERT_TRUE(support::soon([&] { return support::front_is(probes, "orv-chat", "chat"); }));
  run_kwin_script(R"JS(
    const windows = workspace.windowList ? workspace.windowList() : workspace.clientList();
    for (const w of windows) {
      if (String(w.caption) === "chat") w.keepAbove = true;
      if (String(w.caption) !== "notes.txt") continue;
      w.setMaximize(true, true);
      if (workspace.windowList) workspace.activeWindow = w; else workspace.activeClient = w;
    }
  )JS");
  ASSERT_TRUE(support::soon([&] { return support::front_is(probes, "orv-editor", "notes.txt"); }))
      << support::describe_front(probes);
  ASSERT_TRUE(support::soon([&] { return probes.screen_capture_allowed(); }));
  // Maximised: the editor's shot has the screen's size, the chat window lying over its middle.
  ASSERT_TRUE(support::soon([&] {
    auto windows = probes.windows();
    auto shot = windows && !windows->empty() ? probes.capture_window(windows->front().id)
                                             : util::Result<platform::RgbaImage>(util::err("none"));
    return shot && shot->width >= 1200;
  }));

  auto taken = trackers::capture_now(*world.auth, *world.captures, *world.control, probes);
  ASSERT_TRUE(taken) << taken.error();
  ASSERT_EQ(*taken, 1u);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(world.capture().screenshots_dir))
    files.push_back(entry.path());
  ASSERT_EQ(files.size(), 1u);
  const auto shot = support::decode(support::read_all(files[0]));
  std::size_t red = 0, green = 0;
  for (std::size_t i = 0; i + 3 < shot.rgba.size(); i += 4) {
    const int r = shot.rgba[i], g = shot.rgba[i + 1], b = shot.rgba[i + 2];
    if (std::abs(r - 0xCC) < 24 && std::abs(g - 0x22) < 24 && std::abs(b - 0x11) < 24) ++red;
    if (std::abs(r - 0x11) < 24 && std::abs(g - 0xCC) < 24 && std::abs(b - 0x22) < 24) ++green;
  }
  EXPECT_EQ(green, 0u) << "the chat window's pixels";
  EXPECT_GT(red, shot.rgba.size() / 4 * 8 / 10);
}

// The window named for the shot must still be the one in front when the shot is taken: after
// another window came in front, no shot is taken of the first, and the log says why once.
TEST(KdeDesktop, NoShotOfAWindowThatIsNoLongerInFront) {
  install_desktop_entry();
  platform::KdeProbes probes;
  support::TestWindow editor(support::WindowKind::wayland, "orv-editor", "notes.txt", "#cc2211");
  ASSERT_TRUE(support::soon([&] { return support::front_is(probes, "orv-editor", "notes.txt"); }));
  ASSERT_TRUE(support::soon([&] { return probes.screen_capture_allowed(); }));
  const auto windows = probes.windows();
  ASSERT_TRUE(windows && windows->size() == 1u);
  const auto judged = windows->front().id;
  ASSERT_TRUE(probes.capture_window(judged)) << "the window in front is taken";

  support::TestWindow chat(support::WindowKind::wayland, "orv-chat", "chat", "#11cc22");
  ASSERT_TRUE(support::soon([&] { return support::front_is(probes, "orv-chat", "chat"); }));
  ::testing::internal::CaptureStderr();
  const auto first = probes.capture_window(judged);
  const auto second = probes.capture_window(judged);
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "another window came in front during the shot");
  EXPECT_FALSE(second);
  const std::string line = "privacy mode took no window shot: another window came in front";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line)) << "said at every shot:\n" << log;
}

// Another client of the session bus tells every connection on it that a "Spoof" window is in
// front: ours must refuse, and the front window stay what KWin said.
TEST(KdeDesktop, RefusesWindowReportsFromAnyoneButKWin) {
  auto probes = std::make_shared<platform::KdeProbes>();
  support::TestWindow editor(support::WindowKind::wayland, "orv-editor", "notes.txt");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-editor", "notes.txt"); }));

  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(bus);
  GVariant* names = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", nullptr,
      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  ASSERT_TRUE(names);
  GVariantIter* iter = nullptr;
  const gchar* name = nullptr;
  int refused = 0;
  g_variant_get(names, "(as)", &iter);
  while (g_variant_iter_next(iter, "&s", &name)) {
    if (name[0] != ':') continue;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, name, "/com/halvoric/vemtotracking/FrontWindow", "com.halvoric.vemtotracking.FrontWindow",
        "Activated", g_variant_new("(sssss)", "Spoof", "secret", "1", "", "guess"), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, &error);
    if (reply) g_variant_unref(reply);
    if (error) {
      gchar* remote = g_dbus_error_get_remote_error(error);
      if (g_strcmp0(remote, "org.freedesktop.DBus.Error.AccessDenied") == 0) ++refused;
      g_free(remote);
      g_error_free(error);
    }
  }
  g_variant_iter_free(iter);
  g_variant_unref(names);
  g_object_unref(bus);
  EXPECT_EQ(refused, 1);
  EXPECT_TRUE(support::front_is(*probes, "orv-editor", "notes.txt")) << support::describe_front(*probes);
}

// The unique names on the session bus.
std::vector<std::string> unique_names(GDBusConnection* bus) {
  std::vector<std::string> out;
  GVariant* names = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames", nullptr,
      G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
  if (!names) return out;
  GVariantIter* iter = nullptr;
  const gchar* name = nullptr;
  g_variant_get(names, "(as)", &iter);
  while (g_variant_iter_next(iter, "&s", &name))
    if (name[0] == ':') out.emplace_back(name);
  g_variant_iter_free(iter);
  g_variant_unref(names);
  return out;
}

bool call_scripting(GDBusConnection* bus, const char* method, GVariant* args, const char* reply_type,
                    GVariant** reply = nullptr) {
  GVariant* answer =
      g_dbus_connection_call_sync(bus, "org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", method, args,
                                  G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (!answer) return false;
  if (reply) {
    *reply = answer;
  } else {
    g_variant_unref(answer);
  }
  return true;
}

// Another program's KWin script calls us through KWin, as ours does: without our script's secret
// its reports are refused. When another program unloads our script, the last report stops
// counting and the row says so, until the person turns the script on again.
TEST(KdeDesktop, OnlyOurLoadedScriptNamesTheFrontWindow) {
  auto probes = std::make_shared<platform::KdeProbes>();
  support::TestWindow editor(support::WindowKind::wayland, "orv-editor", "notes.txt");
  ASSERT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-editor", "notes.txt"); }));
  ASSERT_EQ(probes->session_rows().at(0).state, platform::CapabilityState::granted);

  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(bus);
  std::string calls;
  for (const auto& name : unique_names(bus)) {
    calls += "callDBus(\"" + name +
             "\", \"/com/halvoric/vemtotracking/FrontWindow\", \"com.halvoric.vemtotracking.FrontWindow\", "
             "\"Activated\", \"Spoof\", \"spoofed\", \"1\", \"\", \"guess\");\n";
  }
  const auto file = std::filesystem::path(g_get_user_runtime_dir()) / "spoof.js";
  std::ofstream(file) << "for (let i = 0; i < 5; i++) {\n" << calls << "}\n";
  GVariant* loaded = nullptr;
  ASSERT_TRUE(
      call_scripting(bus, "loadScript", g_variant_new("(ss)", file.c_str(), "spoof"), "(i)", &loaded));
  gint32 id = -1;
  g_variant_get(loaded, "(i)", &id);
  g_variant_unref(loaded);
  ASSERT_GE(id, 0);
  for (const auto& path : {"/Scripting/Script" + std::to_string(id), "/" + std::to_string(id)}) {
    GVariant* ran =
        g_dbus_connection_call_sync(bus, "org.kde.KWin", path.c_str(), "org.kde.kwin.Script", "run", nullptr,
                                    nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (ran) {
      g_variant_unref(ran);
      break;
    }
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(support::front_is(*probes, "orv-editor", "notes.txt")) << support::describe_front(*probes);

  ASSERT_TRUE(call_scripting(bus, "unloadScript", g_variant_new("(s)", "vemtotracking_frontwindow"), "(b)"));
  EXPECT_TRUE(support::soon([&] { return !probes->front_window(); })) << support::describe_front(*probes);
  auto row = probes->session_rows().at(0);
  EXPECT_EQ(row.key, "kwin_script");
  EXPECT_EQ(row.state, platform::CapabilityState::denied);
  EXPECT_EQ(row.reason, "unloaded");
  EXPECT_TRUE(row.can_request);

  ASSERT_TRUE(probes->request_session_row("kwin_script"));
  EXPECT_TRUE(support::soon([&] { return support::front_is(*probes, "orv-editor", "notes.txt"); }))
      << support::describe_front(*probes);
  EXPECT_EQ(probes->session_rows().at(0).state, platform::CapabilityState::granted);
  g_object_unref(bus);
}

}  // namespace

namespace {

// The secret in the text KWin runs, read from the file our script is loaded from.
std::string loaded_secret() {
  const auto file = std::filesystem::path(g_get_user_runtime_dir()) /
                    ("vemtotracking-kwin-" + std::to_string(::getpid()) + ".js");
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string mark = "const secret = \"";
  const auto at = text.find(mark);
  if (at == std::string::npos) return {};
  const auto from = at + mark.size();
  return text.substr(from, text.find('"', from) - from);
}

bool row_is(platform::KdeProbes& probes, platform::CapabilityState state) {
  auto rows = probes.session_rows();
  return !rows.empty() && rows.front().state == state;
}

}  // namespace

// Each load of our script carries a secret of its own: one learnt from an earlier load (a file
// left readable, a report overheard) opens nothing once the script is loaded again.
TEST(KdeDesktop, EachLoadOfOurScriptHasASecretOfItsOwn) {
  auto probes = std::make_shared<platform::KdeProbes>();
  ASSERT_TRUE(support::soon([&] { return row_is(*probes, platform::CapabilityState::granted); }));
  const auto first = loaded_secret();
  ASSERT_EQ(first.size(), 32u) << first;

  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_TRUE(bus);
  ASSERT_TRUE(call_scripting(bus, "unloadScript", g_variant_new("(s)", "vemtotracking_frontwindow"), "(b)"));
  g_object_unref(bus);
  ASSERT_TRUE(support::soon([&] { return row_is(*probes, platform::CapabilityState::denied); }));
  ASSERT_TRUE(probes->request_session_row("kwin_script"));
  ASSERT_TRUE(support::soon([&] { return row_is(*probes, platform::CapabilityState::granted); }));
  const auto second = loaded_secret();
  EXPECT_EQ(second.size(), 32u) << second;
  EXPECT_NE(first, second);
}
