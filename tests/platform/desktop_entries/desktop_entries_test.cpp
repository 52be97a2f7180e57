#include "platform/desktop_entries/desktop_entries.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/active_window.h"
#include "platform/desktop_entries/desktop_entry_file.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

void write_entry(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

bool eventually(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

std::optional<std::string> name_of(DesktopEntries& entries, std::string_view app_id) {
  auto entry = entries.find(app_id, "").entry;
  return entry ? std::optional(entry->name) : std::nullopt;
}

std::size_t lines_naming(const std::string& log, const std::string& part) {
  std::size_t lines = 0;
  for (auto at = log.find(part); at != std::string::npos; at = log.find(part, at + 1)) ++lines;
  return lines;
}

// Reads entries as the system does, but one file's read does not return until let go, as on a
// dead network mount; a read on the thread that made it (the recorder's) is counted and fails.
class StuckReader {
 public:
  explicit StuckReader(std::string stuck_file) : stuck_file_(std::move(stuck_file)) {}

  EntryReader reader() {
    return [this](const fs::path& path, const std::vector<std::string>& languages) {
      if (std::this_thread::get_id() == caller_) {
        ++caller_reads_;
        return util::Result<DesktopEntryFields>(util::err("read on the caller's thread"));
      }
      if (path.filename() == stuck_file_) {
        std::unique_lock lock(mutex_);
        stuck_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return let_go_; });
      }
      return read_desktop_entry(path, languages);
    };
  }
  bool wait_until_stuck() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(15), [this] { return stuck_; });
  }
  void let_go() {
    std::lock_guard lock(mutex_);
    let_go_ = true;
    changed_.notify_all();
  }
  int caller_reads() const { return caller_reads_; }

 private:
  const std::string stuck_file_;
  const std::thread::id caller_ = std::this_thread::get_id();
  std::atomic<int> caller_reads_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stuck_ = false;
  bool let_go_ = false;
};

// A folder most important first, another after it, and entries as distributions install them.
class DesktopEntriesTest : public ::testing::Test {
 protected:
  DesktopEntriesTest() {
    write_entry(home() / "org.telegram.desktop.desktop",
                "[Desktop Entry]\nVersion=1.5\nName=Telegram Desktop\nComment=Official desktop version\n"
                "Exec=telegram-desktop -- %u\nIcon=telegram\nTerminal=false\nStartupWMClass=TelegramDesktop\n"
                "Type=Application\nCategories=Chat;Network;InstantMessaging;Qt;\n");
    write_entry(home() / "keepass2.desktop",
                "[Desktop Entry]\nName=KeePass2\nGenericName=Password manager\nExec=keepass2 %f\n"
                "Icon=keepass2\nTerminal=false\nType=Application\n");
    write_entry(system() / "keepass2.desktop", "[Desktop Entry]\nType=Application\nName=Shadowed\n");
    write_entry(system() / "org.gnome.Nautilus.desktop",
                "[Desktop Entry]\nName[de]=Dateien\nName=Files\nName[de_AT]=Dateien (AT)\nType=Application\n"
                "[Desktop Action new-window]\nName=New Window\n");
    write_entry(system() / "debian-xterm.desktop", "[Desktop Entry]\nName=XTerm\nType=Application\n");
    write_entry(system() / "kde4" / "okular.desktop", "[Desktop Entry]\nName=Okular\nType=Application\n");
    write_entry(home() / "hidden.desktop", "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    write_entry(system() / "hidden.desktop", "[Desktop Entry]\nType=Application\nName=Hidden app\n");
    write_entry(system() / "site.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://a.test\n");
    fs::copy_file(fs::path(ORV_DATA_DIR) / "com.halvoric.vemtotracking.desktop",
                  home() / "com.halvoric.vemtotracking.desktop");
  }

  fs::path home() const { return dir_.path() / "home" / "applications"; }
  fs::path system() const { return dir_.path() / "system" / "applications"; }
  DesktopEntriesOptions options(std::chrono::milliseconds recheck = std::chrono::hours(1)) const {
    return {.data_dirs = {dir_.path() / "home", dir_.path() / "none", dir_.path() / "system"},
            .languages = {"de_DE", "de"},
            .recheck = recheck};
  }
  // Telegram is known by its StartupWMClass alone, which only the folders' reading tells.
  static bool read(DesktopEntries& entries) {
    return eventually([&] { return name_of(entries, "TelegramDesktop") == "Telegram Desktop"; });
  }

  support::TempDir dir_;
};

TEST_F(DesktopEntriesTest, FindsTheEntryOfAWindowAsShellsDo) {
  struct Case {
    const char* app_id;
    const char* instance;
    std::optional<std::string> name;
  };
  const Case cases[] = {
      {"TelegramDesktop", "telegram-desktop", "Telegram Desktop"},  // X11, by StartupWMClass
      {"telegramdesktop", "", "Telegram Desktop"},                  // KWin's lower-cased class
      {"org.telegram.desktop", "", "Telegram Desktop"},             // Wayland, by file name
      {"KeePass2", "keepass2", "KeePass2"},                         // the more important folder wins
      {"KeePass2", "", "KeePass2"},                                 // lower-cased class
      {"org.gnome.Nautilus", "", "Files"},
      {"org.gnome.Nautilus.desktop", "", "Files"},
      {"Com.halvoric.vemtotracking", "com.halvoric.vemtotracking", "VemtoTracking"},  // our window
      {"XTerm", "xterm", "XTerm"},  // a distribution's prefix
      {"kde4-okular", "", "Okular"},
      {"Editor", "okular", std::nullopt},   // the instance alone is no file name of a subfolder
      {"Editor", "kde4-okular", "Okular"},  // the instance comes first
      {"hidden", "", std::nullopt},         // hidden in the more important folder
      {"site", "", std::nullopt},           // not an application
      {"Editor", "instance", std::nullopt},
      {"", "", std::nullopt},
      {"../system/applications/site", "", std::nullopt},
  };
  DesktopEntries found(options());
  ASSERT_TRUE(read(found));
  for (const Case& c : cases) {
    auto answer = found.find(c.app_id, c.instance);
    EXPECT_EQ(answer.entry ? std::optional(answer.entry->name) : std::nullopt, c.name)
        << c.app_id << " " << c.instance;
    EXPECT_FALSE(answer.pending) << c.app_id << " " << c.instance;
  }
  auto files = found.find("org.gnome.Nautilus", "").entry;
  ASSERT_TRUE(files);
  EXPECT_EQ(files->id, "org.gnome.Nautilus.desktop");
  EXPECT_EQ(files->local_name, "Dateien");
  auto keepass = found.find("KeePass2", "").entry;
  ASSERT_TRUE(keepass);
  EXPECT_EQ(keepass->local_name, "KeePass2") << "untranslated: the name itself";
}

// No look at the folders is due for an hour: each change is told by the file monitor.
TEST_F(DesktopEntriesTest, SeesEntriesInstalledEditedAndRemovedAtOnce) {
  DesktopEntries found(options());
  ASSERT_TRUE(read(found));
  EXPECT_FALSE(found.find("Signal", "signal").entry);
  const auto signal_named = [&](std::optional<std::string> name) {
    return eventually([&] { return name_of(found, "Signal") == name; });
  };
  write_entry(system() / "signal-desktop.desktop",
              "[Desktop Entry]\nName=Signal\nStartupWMClass=Signal\nType=Application\n");
  EXPECT_TRUE(signal_named("Signal")) << "a new entry";
  write_entry(system() / "signal-desktop.desktop",
              "[Desktop Entry]\nName=Signal Beta\nStartupWMClass=Signal\nType=Application\n");
  EXPECT_TRUE(signal_named("Signal Beta")) << "an entry edited in place";
  write_entry(home() / "signal-desktop.desktop",
              "[Desktop Entry]\nName=Mine\nStartupWMClass=Signal\nType=Application\n");
  EXPECT_TRUE(signal_named("Mine")) << "the more important folder's entry";
  fs::remove(home() / "signal-desktop.desktop");
  EXPECT_TRUE(signal_named("Signal Beta")) << "the other folder's entry again";
  write_entry(system() / "signal-desktop.desktop",
              "[Desktop Entry]\nName=Signal\nStartupWMClass=SignalNew\nType=Application\n");
  EXPECT_TRUE(eventually([&] { return name_of(found, "SignalNew") == "Signal"; })) << "a class changed";
  EXPECT_EQ(name_of(found, "Signal"), std::nullopt) << "the old class named nothing";
  fs::remove(system() / "signal-desktop.desktop");
  EXPECT_TRUE(eventually([&] { return !name_of(found, "SignalNew"); })) << "removed";

  write_entry(system() / "flatpak" / "chat.desktop", "[Desktop Entry]\nName=Chat\nType=Application\n");
  EXPECT_TRUE(eventually([&] { return name_of(found, "flatpak-chat") == "Chat"; })) << "a new subfolder";
  fs::rename(system() / "flatpak", dir_.path() / "moved");
  EXPECT_TRUE(eventually([&] { return !name_of(found, "flatpak-chat"); })) << "a subfolder moved away";
}

// The file monitor tells a folder made, or made again, in none of the folders watched.
TEST_F(DesktopEntriesTest, AFolderMadeLaterOrMadeAgainIsReadAtTheNextLook) {
  DesktopEntries found(options(std::chrono::milliseconds(50)));
  ASSERT_TRUE(read(found));
  write_entry(dir_.path() / "none" / "applications" / "late.desktop",
              "[Desktop Entry]\nName=Late\nStartupWMClass=LateClass\nType=Application\n");
  EXPECT_TRUE(eventually([&] { return name_of(found, "LateClass") == "Late"; })) << "made later";

  fs::remove_all(home());
  EXPECT_TRUE(eventually([&] { return name_of(found, "keepass2") == "Shadowed"; })) << "removed";
  write_entry(home() / "keepass2.desktop", "[Desktop Entry]\nName=KeePass2 again\nType=Application\n");
  EXPECT_TRUE(eventually([&] { return name_of(found, "keepass2") == "KeePass2 again"; })) << "made again";
}

// Profiles (NixOS, Guix, dotfile managers) switch by re-pointing a link: the folder's own, or one
// above it named in XDG_DATA_DIRS. The old target stays, so no watch on it says anything.
TEST(DesktopEntriesLinks, AFolderReachedThroughALinkIsReadAgainWhenTheLinkIsRePointed) {
  struct Case {
    const char* what;
    fs::path data_dir;          // relative to the temporary folder
    fs::path link;              // the link re-pointed, relative too
    const char* target_inside;  // what the link points to in each profile
  };
  const Case cases[] = {
      {"the folder's own link", "data", "data/applications", "applications"},
      {"the data folder's link", "profile", "profile", ""},
  };
  for (const Case& c : cases) {
    support::TempDir dir;
    const auto profile = [&](const char* name) { return dir.path() / "profiles" / name; };
    for (const char* name : {"old", "new"})
      write_entry(
          profile(name) / "applications" / "app.desktop",
          "[Desktop Entry]\nName=App " + std::string(name) + "\nStartupWMClass=App\nType=Application\n");
    const auto point_link = [&](const char* name) {
      fs::create_directories((dir.path() / c.link).parent_path());
      const fs::path fresh = dir.path() / "fresh-link";
      fs::create_directory_symlink(profile(name) / c.target_inside, fresh);
      fs::rename(fresh, dir.path() / c.link);  // as `ln -sfn` and profile switches do: at once
    };
    point_link("old");
    testing::internal::CaptureStderr();
    {
      DesktopEntries found(
          {.data_dirs = {dir.path() / c.data_dir}, .recheck = std::chrono::milliseconds(50)});
      ASSERT_TRUE(eventually([&] { return name_of(found, "App") == "App old"; })) << c.what;
      point_link("new");
      EXPECT_TRUE(eventually([&] { return name_of(found, "App") == "App new"; })) << c.what;
      write_entry(profile("new") / "applications" / "app.desktop",
                  "[Desktop Entry]\nName=App edited\nStartupWMClass=App\nType=Application\n");
      EXPECT_TRUE(eventually([&] { return name_of(found, "App") == "App edited"; }))
          << c.what << ": the new target is watched";
    }
    const std::string log = testing::internal::GetCapturedStderr();
    const fs::path new_target = fs::canonical(profile("new") / "applications");
    EXPECT_EQ(lines_naming(log, "are read from " + new_target.string() + " now"), 1u) << c.what << ":\n"
                                                                                      << log;
  }
}

// A file whose read() fails made the reading throw, at every start; a FIFO would make it wait. One
// touched again and again must not fill the log.
TEST_F(DesktopEntriesTest, AnEntryThatCannotBeReadIsSkippedAndSaidOnceUntilItChanges) {
  const fs::path fifo = home() / "fifo.desktop";
  fs::create_symlink("/proc/self/pagemap", home() / "pagemap.desktop");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  {
    DesktopEntries found(options());
    ASSERT_TRUE(read(found));
    EXPECT_EQ(name_of(found, "KeePass2"), "KeePass2");
    EXPECT_EQ(name_of(found, "pagemap"), std::nullopt);
    EXPECT_EQ(name_of(found, "fifo"), std::nullopt);

    FrontWindow window{.app_name = "pagemap"};
    name_by_desktop_entry(window, found);
    EXPECT_EQ(window.app_name, "pagemap") << "the window keeps its own name";

    for (int touch = 0; touch < 50; ++touch) ASSERT_EQ(::utimensat(AT_FDCWD, fifo.c_str(), nullptr, 0), 0);
    // Changes are taken in order: once this one is seen, so were the touches.
    write_entry(home() / "after.desktop", "[Desktop Entry]\nName=After\nType=Application\n");
    EXPECT_TRUE(eventually([&] { return name_of(found, "after") == "After"; }));
    fs::remove(fifo);
    write_entry(fifo, "[Desktop Entry]\nName=Fifo\nType=Application\n");
    EXPECT_TRUE(eventually([&] { return name_of(found, "fifo") == "Fifo"; }));
    fs::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(eventually([&] { return !name_of(found, "fifo"); }));
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(lines_naming(log, "pagemap.desktop"), 1u) << log;
  EXPECT_EQ(lines_naming(log, "fifo.desktop"), 2u) << "once, and once more when a FIFO again:\n" << log;
  EXPECT_NE(log.find("desktop entry skipped: cannot read"), std::string::npos) << log;
}

TEST_F(DesktopEntriesTest, AHugeNameIsKeptBounded) {
  write_entry(home() / "big.desktop",
              "[Desktop Entry]\nType=Application\nName=" + std::string(1'000'000, 'n') + "\n");
  DesktopEntries found(options());
  ASSERT_TRUE(read(found));
  const auto name = name_of(found, "big");
  EXPECT_TRUE(name == std::string(kMaxEntryNameBytes, 'n')) << (name ? name->size() : 0);
}

// The recorder names a window from the table alone: an entry whose read() does not return (a dead
// network mount) must not hold its tick. Until the first reading ends the window keeps its own
// name, and says its names are not all known, which keeps it out of window shots under a
// privacy list.
TEST_F(DesktopEntriesTest, ALookUpNeverWaitsForTheFolders) {
  write_entry(home() / "stuck.desktop", "[Desktop Entry]\nName=Stuck\nType=Application\n");
  StuckReader stuck("stuck.desktop");
  DesktopEntriesOptions stuck_options = options();
  stuck_options.read = stuck.reader();
  DesktopEntries found(stuck_options);
  const bool stuck_in_read = stuck.wait_until_stuck();
  FrontWindow windows[] = {{.app_name = "stuck"}, {.app_name = "org.telegram.desktop"}};
  for (FrontWindow& window : windows) {
    const std::string own_name = window.app_name;
    name_by_desktop_entry(window, found);
    EXPECT_EQ(window.app_name, own_name);
    EXPECT_TRUE(window.names_pending) << own_name;
  }
  EXPECT_TRUE(found.find("stuck", "", std::chrono::milliseconds(20)).pending)
      << "a wait asked for is bounded";
  stuck.let_go();
  ASSERT_TRUE(stuck_in_read);
  EXPECT_EQ(stuck.caller_reads(), 0) << "a file read on the recorder's thread";
  // A window shot may wait: until the first table.
  const auto waited = found.find("org.telegram.desktop", "", std::chrono::seconds(15)).entry;
  EXPECT_EQ(waited ? waited->name : "", "Telegram Desktop");
  for (FrontWindow& window : windows) name_by_desktop_entry(window, found);
  EXPECT_EQ(windows[0].app_name, "Stuck");
  EXPECT_EQ(windows[1].app_name, "Telegram Desktop");
  EXPECT_FALSE(windows[1].names_pending);
}

// Past the cap an entry is not read into the index, so its StartupWMClass is unknown; a window
// named by its file name has it read on the reading thread, its own name meanwhile.
TEST(DesktopEntriesCap, EntriesPastTheCapAreReadWhenAWindowIsNamedByThem) {
  support::TempDir dir;
  constexpr int kEntries = 12;
  for (int i = 0; i < kEntries; ++i)
    write_entry(dir.path() / "applications" / ("app" + std::to_string(i) + ".desktop"),
                "[Desktop Entry]\nType=Application\nName=App " + std::to_string(i) +
                    "\nStartupWMClass=Class" + std::to_string(i) + "\n");
  StuckReader reader("none");
  testing::internal::CaptureStderr();
  {
    DesktopEntries found({.data_dirs = {dir.path()}, .max_files = 3, .read = reader.reader()});
    const auto classes_known = [&] {
      int known = 0;
      for (int i = 0; i < kEntries; ++i) known += name_of(found, "Class" + std::to_string(i)).has_value();
      return known;
    };
    ASSERT_TRUE(eventually([&] { return classes_known() > 0; })) << "the folder was read";
    EXPECT_EQ(classes_known(), 3);
    for (int i = 0; i < kEntries; ++i) {
      const std::string app = "app" + std::to_string(i);
      EXPECT_TRUE(eventually([&] { return name_of(found, app) == "App " + std::to_string(i); })) << app;
      EXPECT_FALSE(found.find(app, "").pending) << app;
    }
    const auto unknown = found.find("app99", "");
    EXPECT_FALSE(unknown.entry || unknown.pending) << "no such file: known at once";
  }
  EXPECT_EQ(reader.caller_reads(), 0) << "a file read on the recorder's thread";
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("more than 3 desktop entries: the others are read when a window is named by them"),
            std::string::npos)
      << log;
}

TEST(DesktopEntryFile, ReadsTheNamesOfTheEntryGroupOnly) {
  struct Case {
    const char* what;
    std::string text;
    DesktopEntryFields fields;
  };
  const std::vector<std::string> languages = {"pt_BR", "pt"};
  const Case cases[] = {
      {"escapes and blanks",
       "[Desktop Entry]\r\nType = Application\r\nName= A\\sB\\\\C\\n \r\nStartupWMClass=Cls\r\n",
       {true, false, "A B\\C\n", "A B\\C\n", "Cls"}},
      {"the most specific language",
       "[Desktop Entry]\nType=Application\nName=Files\nName[pt]=Arquivos\nName[pt_BR]=Arquivos BR\n"
       "Name[de]=Dateien\n",
       {true, false, "Files", "Arquivos BR", ""}},
      {"other groups and a second entry group",
       "Name=Before\n[Desktop Action x]\nName=Action\n[Desktop Entry]\nName=Real\nType=Application\n"
       "[Desktop Entry]\nName=Again\n",
       {true, false, "Real", "Real", ""}},
      {"hidden, no type",
       "[Desktop Entry]\nName=X\nHidden=true\n# comment\nbroken line\n",
       {false, true, "X", "X", ""}},
      {"invalid UTF-8 and NUL",
       "[Desktop Entry]\nName=A\xFF\0B\n"s,
       {false, false, "A\xEF\xBF\xBD\0B"s, "A\xEF\xBF\xBD\0B"s, ""}},
      {"empty", "", {}},
      {"names past the bound, cut before a whole character",
       "[Desktop Entry]\nName=a" + std::string(600, 'e') + "\nStartupWMClass=" + std::string(5000, 'c') +
           "\nName[pt]=" + std::string(255, 'e') + "\xC3\xA9" + "\nType=Application\n",
       {true, false, "a" + std::string(255, 'e'), std::string(255, 'e'), std::string(256, 'c')}},
  };
  for (const Case& c : cases) {
    const auto fields = parse_desktop_entry(c.text, languages);
    EXPECT_EQ(fields.application, c.fields.application) << c.what;
    EXPECT_EQ(fields.hidden, c.fields.hidden) << c.what;
    EXPECT_EQ(fields.name, c.fields.name) << c.what;
    EXPECT_EQ(fields.local_name, c.fields.local_name) << c.what;
    EXPECT_EQ(fields.startup_wm_class, c.fields.startup_wm_class) << c.what;
  }
  EXPECT_EQ(locale_variants({"de_AT.UTF-8@euro", "C.UTF-8", "POSIX", "en"}),
            (std::vector<std::string>{"de_AT@euro", "de_AT", "de@euro", "de", "en"}));
}

TEST_F(DesktopEntriesTest, AWindowIsNamedByItsEntryAndKeepsItsOtherNames) {
  DesktopEntries found(options());
  ASSERT_TRUE(read(found));
  FrontWindow telegram{.app_name = "TelegramDesktop", .instance = "telegram-desktop"};
  name_by_desktop_entry(telegram, found);
  EXPECT_EQ(telegram.app_name, "Telegram Desktop");
  EXPECT_EQ(telegram.other_names, (std::vector<std::string>{"telegram-desktop", "TelegramDesktop"}));

  FrontWindow files{.app_name = "org.gnome.Nautilus"};
  name_by_desktop_entry(files, found);
  EXPECT_EQ(files.app_name, "Files");
  EXPECT_EQ(files.other_names, (std::vector<std::string>{"org.gnome.Nautilus", "Dateien"}));

  FrontWindow editor{.app_name = "Editor", .instance = "editor"};
  name_by_desktop_entry(editor, found);
  EXPECT_EQ(editor.app_name, "Editor");
  EXPECT_EQ(editor.other_names, (std::vector<std::string>{"editor"}));
}

}  // namespace
}  // namespace platform
