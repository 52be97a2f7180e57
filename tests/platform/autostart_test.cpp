#include "platform/autostart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "support/temp_dir.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string exec_line(const std::string& entry) {
  auto start = entry.find("\nExec=");
  if (start == std::string::npos) return {};
  start += 1;
  return entry.substr(start, entry.find('\n', start) - start);
}

}  // namespace

TEST(Autostart, EntryStartsTheProgramWithTheSingleArgument) {
  EXPECT_EQ(platform::autostart_entry("/usr/bin/orvalune"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=VemtoTracking\n"
            "Exec=\"/usr/bin/orvalune\" --autostart\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
}

TEST(Autostart, ExecPathIsQuotedAndEscaped) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/My App/orvalune", R"(Exec="/opt/My App/orvalune" --autostart)"},
      {"/opt/a\"b", R"(Exec="/opt/a\\"b" --autostart)"},
      {"/opt/$HOME`x`", R"(Exec="/opt/\\$HOME\\`x\\`" --autostart)"},
      {"/opt/back\\slash", R"(Exec="/opt/back\\\\slash" --autostart)"},
      {"/opt/100%/run", R"(Exec="/opt/100%%/run" --autostart)"},
      {"/opt/new\nline", R"(Exec="/opt/new\nline" --autostart)"},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(exec_line(platform::autostart_entry(path)), expected);
}

TEST(Autostart, EnableWritesEntryAndDisableRemovesIt) {
  support::TempDir dir;
  auto entry = dir.path() / "config" / "autostart" / "app.desktop";
  platform::Autostart autostart(entry, "/usr/bin/orvalune");

  ASSERT_TRUE(autostart.enable());
  EXPECT_EQ(*util::read_file(entry), platform::autostart_entry("/usr/bin/orvalune"));
  ASSERT_TRUE(autostart.enable());  // again, unchanged
  EXPECT_EQ(*util::read_file(entry), platform::autostart_entry("/usr/bin/orvalune"));
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()), 1);

  ASSERT_TRUE(autostart.disable());
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_TRUE(autostart.disable()) << "a missing entry is already disabled";
}

TEST(Autostart, EnableRewritesAStaleEntry) {
  support::TempDir dir;
  auto entry = dir.path() / "app.desktop";
  ASSERT_TRUE(util::write_file_atomic(entry, "[Desktop Entry]\nExec=/old/path --autostart\n"));
  ASSERT_TRUE(platform::Autostart(entry, "/new/path").enable());
  EXPECT_EQ(*util::read_file(entry), platform::autostart_entry("/new/path"));
}

TEST(Autostart, DefaultsToTheRunningExecutable) {
  support::TempDir dir;
  auto entry = dir.path() / "app.desktop";
  ASSERT_TRUE(platform::Autostart(entry).enable());
  EXPECT_EQ(*util::read_file(entry), platform::autostart_entry(fs::read_symlink("/proc/self/exe")));
}

TEST(Autostart, EntryPathFollowsXdgConfigHome) {
  const char* name = "com.halvoric.vemtotracking.desktop";
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/xdg-config");
    EXPECT_EQ(platform::Autostart::for_current_user().entry_path(),
              fs::path("/tmp/xdg-config/autostart") / name);
  }
  ScopedEnv home("HOME", "/home/someone");
  for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/config"}) {
    ScopedEnv config("XDG_CONFIG_HOME", ignored);
    EXPECT_EQ(platform::Autostart::for_current_user().entry_path(),
              fs::path("/home/someone/.config/autostart") / name);
  }
}

TEST(Autostart, LaunchedAtLoginOnlyForTheExactArgument) {
  struct Case {
    std::vector<const char*> argv;
    bool expected;
  };
  const Case cases[] = {
      {{"/usr/bin/orvalune", "--autostart"}, true},
      {{"/usr/bin/orvalune", "--verbose", "--autostart"}, true},
      {{"--autostart"}, true},  // the program path counts too
      {{"/usr/bin/orvalune"}, false},
      {{"/usr/bin/orvalune", "--Autostart"}, false},
      {{"/usr/bin/orvalune", "--autostart=1"}, false},
      {{"/usr/bin/orvalune", " --autostart"}, false},
      {{}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::launched_at_login(static_cast<int>(c.argv.size()), c.argv.data()), c.expected)
        << (c.argv.size() > 1 ? c.argv[1] : "");
  }
}
