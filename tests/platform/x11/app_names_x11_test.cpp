// Privacy apps by the names Linux gives their windows: the real binary on a real X display, with
// the apps' desktop entries installed as Debian installs them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "support/ipc_process.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"

// Xlib defines Status as a macro: X headers come after ours.
#include "test_desktop.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

void install_entries(const fs::path& applications) {
  fs::create_directories(applications);
  std::ofstream(applications / "org.telegram.desktop.desktop")
      << "[Desktop Entry]\nVersion=1.5\nName=Telegram Desktop\nComment=Official desktop version of Telegram "
         "messaging app\nTryExec=telegram-desktop\nExec=telegram-desktop -- "
         "%u\nIcon=telegram\nTerminal=false\n"
         "StartupWMClass=TelegramDesktop\nType=Application\nCategories=Chat;Network;InstantMessaging;Qt;\n"
         "MimeType=x-scheme-handler/tg;\nKeywords=tg;chat;im;messaging;messenger;sms;tdesktop;\n";
  std::ofstream(applications / "keepass2.desktop")
      << "[Desktop Entry]\nName=KeePass2\nGenericName=Password manager\nExec=keepass2 %f\nIcon=keepass2\n"
         "Terminal=false\nType=Application\nCategories=Utility;\nMimeType=application/x-keepass2;\n";
  // Entries that cannot be read: a read() that fails, and a FIFO that would make a read wait.
  std::filesystem::create_symlink("/proc/self/pagemap", applications / "pagemap.desktop");
  ::mkfifo((applications / "fifo.desktop").c_str(), 0600);
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

json personal_settings() {
  return json{{"theme", "system"},
              {"idle_threshold_s", 60},
              {"screenshot_interval_s", 3600},
              {"screenshot_retention_days", 30},
              {"domain_only", false},
              {"local_only", true},
              {"capture_screenshots", true},
              {"launch_on_login", false},
              {"onboarding_completed", true},
              {"screenshot_consented", true},
              {"activity_counts_consented", true}};
}

// The seconds of `name` on the Dashboard, the interval still open included.
std::int64_t dashboard_seconds(support::IpcProcess& app, const std::string& name) {
  const auto day = app.call("dashboard_data", {{"fromTs", 0}, {"toTs", 4'102'444'800}});
  for (const auto& entry : day["value"]["by_app"])
    if (entry["app_name"] == name) return entry["total_s"].get<std::int64_t>();
  return 0;
}

}  // namespace

TEST(AppNames, PrivacyAppsAreKnownByTheirDesktopEntriesAndRowsNameTheEntry) {
  support::TempDir root;
  install_entries(root.path() / "data" / "applications");
  const fs::path data = root.path() / "data" / "com.halvoric.vemtotracking";
  fs::create_directories(data);
  std::ofstream(data / "settings.json") << personal_settings().dump();

  support::TestDesktop desktop;
  const auto pid = static_cast<unsigned long>(::getpid());
  const Window editor = desktop.create({.app_class = "Editor", .net_wm_name = "notes.txt", .pid = pid});
  support::IpcProcess app({.root = root.path(), .extra = {support::own_display()}});
  ASSERT_TRUE(app.wait_event("ipc-ready"));
  ASSERT_TRUE(app.call("set_paused", {{"paused", false}})["ok"]);
  ASSERT_TRUE(support::eventually([&] {
    return app.stderr_text().find("desktop entries read") != std::string::npos;
  })) << app.stderr_text();

  struct Case {
    const char* app_class;
    const char* instance;
    const char* entry_name;
  };
  const Case cases[] = {
      {"TelegramDesktop", "telegram-desktop", "Telegram Desktop"},
      {"TelegramDesktop", "tdesktop", "Telegram Desktop"},  // known by StartupWMClass alone
      {"KeePass2", "keepass2", "KeePass2"},
      {"KeePass2", "vault", "KeePass2"},
  };
  const fs::path store = data / "captures" / "personal" / "data.db";
  for (const Case& c : cases) {
    const auto what = std::string(c.app_class) + "/" + c.instance;  // the window's title too
    const auto seconds_before = dashboard_seconds(app, c.entry_name);
    const Window window = desktop.create(
        {.app_class = c.app_class, .app_instance = c.instance, .net_wm_name = what, .pid = pid});
    desktop.set_active(window);
    desktop.set_stacking({editor, window});
    EXPECT_EQ(app.call("capture_now")["value"], 0) << what << ": no shot of a privacy app";
    EXPECT_TRUE(support::eventually([&] { return dashboard_seconds(app, c.entry_name) > seconds_before; }))
        << what << ": the recorder sees the window under its entry's name";

    desktop.set_active(editor);  // the privacy app's row is written at the switch
    desktop.set_stacking({window, editor});
    EXPECT_EQ(app.call("capture_now")["value"], 1) << "any other window is taken";
    const auto row_name = [&] {
      return support::SqliteProbe(store).texts("SELECT app_name FROM activity_sample WHERE window_title = '" +
                                               what + "'");
    };
    EXPECT_TRUE(support::eventually([&] { return !row_name().empty(); })) << what;
    EXPECT_EQ(row_name(), std::vector<std::string>{c.entry_name}) << what;
    XDestroyWindow(desktop.display(), window);
    XSync(desktop.display(), False);
  }
  EXPECT_EQ(app.close_and_wait(), 0) << app.stderr_text();
  EXPECT_EQ(support::SqliteProbe(store).integer("SELECT COUNT(*) FROM screenshot"), 4);
  for (const char* file : {"pagemap.desktop", "fifo.desktop"})
    EXPECT_EQ(occurrences(app.stderr_text(), file), 1u) << file << ": skipped, said once\n"
                                                        << app.stderr_text();
}
