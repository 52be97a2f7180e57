// The real executable's tray indicator on a private session bus under Xvfb: its menu is exported
// over com.canonical.dbusmenu, its icon and tooltip are the status item's properties, and a click
// sent over D-Bus reaches the tray's handler. No status-notifier host is needed for that.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <thread>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using support::ChildProcess;

constexpr const char* kItemPath = "/org/ayatana/NotificationItem/main";
constexpr const char* kMenuPath = "/org/ayatana/NotificationItem/main/Menu";

// A session bus of the test's own, gone with the object.
class PrivateBus {
 public:
  PrivateBus() : daemon_({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, {}) {
    daemon_.read_stdout_until(std::chrono::steady_clock::now() + 20s,
                              [](const std::string& text) { return text.find('\n') != std::string::npos; });
    address_ = daemon_.stdout_text().substr(0, daemon_.stdout_text().find('\n'));
  }
  const std::string& address() const { return address_; }

  // gdbus's output, or "" when the call failed.
  std::string gdbus(std::vector<std::string> args) const {
    args.insert(args.begin(), {"/usr/bin/gdbus", "call", "--session", "-t", "3"});
    // The test's own environment keeps gdbus's output in UTF-8.
    ChildProcess call(
        args, support::isolated_environment(root_.path(), "", {{"DBUS_SESSION_BUS_ADDRESS", address_}}));
    call.read_stdout_until(std::chrono::steady_clock::now() + 10s, [](const std::string&) { return false; });
    return call.wait_exit(10s) == 0 ? call.stdout_text() : "";
  }

  // The connection of process `pid` that serves the tray's menu.
  std::string menu_owner(pid_t pid) const {
    auto names = gdbus({"--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                        "--method", "org.freedesktop.DBus.ListNames"});
    std::regex unique_name("':[0-9.]+'");
    for (auto it = std::sregex_iterator(names.begin(), names.end(), unique_name);
         it != std::sregex_iterator(); ++it) {
      auto name = it->str().substr(1, it->str().size() - 2);
      auto owner = gdbus({"--dest", "org.freedesktop.DBus", "--object-path", "/org/freedesktop/DBus",
                          "--method", "org.freedesktop.DBus.GetConnectionUnixProcessID", name});
      if (owner.find(" " + std::to_string(pid) + ",") == std::string::npos) continue;
      if (!layout(name).empty()) return name;
    }
    return "";
  }
  std::string layout(const std::string& owner) const {
    return gdbus({"--dest", owner, "--object-path", kMenuPath, "--method", "com.canonical.dbusmenu.GetLayout",
                  "--", "0", "-1", "[]"});
  }
  std::string item_property(const std::string& owner, const std::string& name) const {
    return gdbus({"--dest", owner, "--object-path", kItemPath, "--method",
                  "org.freedesktop.DBus.Properties.Get", "org.kde.StatusNotifierItem", name});
  }

 private:
  support::TempDir root_;
  ChildProcess daemon_;
  std::string address_;
};

template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds wait = 30s) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(100ms);
  }
  return condition();
}

// The dbusmenu id of the item labelled `label` in a GetLayout answer.
std::string item_id(const std::string& layout, const std::string& label) {
  std::smatch found;
  std::regex item("<\\(([0-9]+), \\{[^}]*'label': <'" + label + "'>");
  return std::regex_search(layout, found, item) ? found[1].str() : "";
}

// Width and height from a PNG's header.
std::pair<int, int> png_size(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[24] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  auto be32 = [&](int at) {
    return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
  };
  return {be32(16), be32(20)};
}

}  // namespace

TEST(TrayIndicator, ExportsMenuAndStateAndTakesClicksOverDBus) {
  PrivateBus bus;
  ASSERT_FALSE(bus.address().empty());
  support::TempDir dir;
  ChildProcess app(
      {support::orvalune_binary()},
      support::isolated_environment(dir.path(), "http://127.0.0.1:9",
                                    {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}, support::own_display()}));
  std::string owner;
  ASSERT_TRUE(eventually([&] { return !(owner = bus.menu_owner(app.pid())).empty(); })) << app.stderr_text();

  // The first render has run once the tooltip is there; "stop" is then off (paused in set-up).
  EXPECT_TRUE(eventually(
      [&] { return bus.item_property(owner, "Title").find("VemtoTracking — paused") != std::string::npos; }));
  auto layout = bus.layout(owner);
  for (const char* label : {"Open main UI", "Start", "Stop", "Version 1.7.22", "Quit VemtoTracking"}) {
    EXPECT_NE(item_id(layout, label), "") << label << " in " << layout;
  }
  EXPECT_NE(layout.find("'enabled': <false>, 'label': <'Stop'>"), std::string::npos) << layout;

  EXPECT_NE(bus.item_property(owner, "IconName").find("'orvalune-paused'"), std::string::npos);
  auto theme_path = bus.item_property(owner, "IconThemePath");
  std::smatch folder;
  ASSERT_TRUE(std::regex_search(theme_path, folder, std::regex("<'([^']+)'>"))) << theme_path;
  std::filesystem::path icons = folder[1].str();
  EXPECT_EQ(std::filesystem::status(icons).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  for (const char* name : {"orvalune-tracking.png", "orvalune-idle.png", "orvalune-paused.png"}) {
    EXPECT_EQ(png_size(icons / name), std::make_pair(44, 44)) << name;
  }

  // The menu is built again as the start settles (new item ids), and a click on a stale id is
  // dropped: each try clicks Quit as the latest layout names it.
  int exit_code = -1;
  for (int tries = 0; tries < 10 && exit_code == -1; ++tries) {
    const auto quit = item_id(bus.layout(owner), "Quit VemtoTracking");
    bus.gdbus({"--dest", owner, "--object-path", kMenuPath, "--method", "com.canonical.dbusmenu.Event", "--",
               quit, "clicked", "<int32 0>", "0"});
    exit_code = app.wait_exit(2s);
  }
  EXPECT_EQ(exit_code, 0) << app.stderr_text();
  EXPECT_FALSE(std::filesystem::exists(icons)) << "the icon folder goes with the process";
}
