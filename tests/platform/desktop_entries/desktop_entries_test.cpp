#include "platform/desktop_entries/desktop_entries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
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
  auto entry = entries.find(app_id, "");
  return entry ? std::optional(entry->name) : std::nullopt;
}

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
    fs::copy_file("data/com.halvoric.vemtotracking.desktop", home() / "com.halvoric.vemtotracking.desktop");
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
    auto entry = found.find(c.app_id, c.instance);
    EXPECT_EQ(entry ? std::optional(entry->name) : std::nullopt, c.name) << c.app_id << " " << c.instance;
  }
  auto files = found.find("org.gnome.Nautilus", "");
  ASSERT_TRUE(files);
  EXPECT_EQ(files->id, "org.gnome.Nautilus.desktop");
  EXPECT_EQ(files->local_name, "Dateien");
  auto keepass = found.find("KeePass2", "");
  ASSERT_TRUE(keepass);
  EXPECT_EQ(keepass->local_name, "KeePass2") << "untranslated: the name itself";
}

// No look at the folders is due for an hour: each change is told by the file monitor.
TEST_F(DesktopEntriesTest, SeesEntriesInstalledEditedAndRemovedAtOnce) {
  DesktopEntries found(options());
  ASSERT_TRUE(read(found));
  EXPECT_FALSE(found.find("Signal", "signal"));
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
  fs::remove(system() / "signal-desktop.desktop");
  EXPECT_TRUE(signal_named(std::nullopt)) << "removed";

  write_entry(system() / "flatpak" / "chat.desktop", "[Desktop Entry]\nName=Chat\nType=Application\n");
  EXPECT_TRUE(eventually([&] { return name_of(found, "flatpak-chat") == "Chat"; })) << "a new subfolder";
  fs::rename(system() / "flatpak", dir_.path() / "moved");
  EXPECT_TRUE(eventually([&] { return !found.find("flatpak-chat", ""); })) << "a subfolder moved away";
}

TEST_F(DesktopEntriesTest, AFolderMadeLaterIsReadAtTheNextLook) {
  DesktopEntries found(options(std::chrono::milliseconds(50)));
  ASSERT_TRUE(read(found));
  write_entry(dir_.path() / "none" / "applications" / "late.desktop",
              "[Desktop Entry]\nName=Late\nStartupWMClass=LateClass\nType=Application\n");
  EXPECT_TRUE(eventually([&] { return name_of(found, "LateClass") == "Late"; }));
}

// A file whose read() fails made the reading throw, at every start; a FIFO would make it wait.
TEST_F(DesktopEntriesTest, AnEntryThatCannotBeReadIsSkippedWithOneLogLine) {
  fs::create_symlink("/proc/self/pagemap", home() / "pagemap.desktop");
  ASSERT_EQ(::mkfifo((home() / "fifo.desktop").c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  {
    DesktopEntries found(options());
    ASSERT_TRUE(read(found));
    EXPECT_EQ(name_of(found, "KeePass2"), "KeePass2");
    EXPECT_EQ(found.find("pagemap", ""), std::nullopt);
    EXPECT_EQ(found.find("fifo", ""), std::nullopt);

    FrontWindow window{.app_name = "pagemap"};
    name_by_desktop_entry(window, found);
    EXPECT_EQ(window.app_name, "pagemap") << "the window keeps its own name";
  }
  const std::string log = testing::internal::GetCapturedStderr();
  for (const char* file : {"pagemap.desktop", "fifo.desktop"}) {
    std::size_t lines = 0;
    for (auto at = log.find(file); at != std::string::npos; at = log.find(file, at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << file << " in:\n" << log;
  }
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

// Past the cap an entry is not read into the index, so its StartupWMClass is unknown; its file
// name still finds it, as a window's own id does.
TEST(DesktopEntriesCap, EntriesPastTheCapAreFoundByFileName) {
  support::TempDir dir;
  constexpr int kEntries = 12;
  for (int i = 0; i < kEntries; ++i)
    write_entry(dir.path() / "applications" / ("app" + std::to_string(i) + ".desktop"),
                "[Desktop Entry]\nType=Application\nName=App " + std::to_string(i) +
                    "\nStartupWMClass=Class" + std::to_string(i) + "\n");
  testing::internal::CaptureStderr();
  {
    DesktopEntries found({.data_dirs = {dir.path()}, .max_files = 3});
    const auto classes_known = [&] {
      int known = 0;
      for (int i = 0; i < kEntries; ++i) known += found.find("Class" + std::to_string(i), "").has_value();
      return known;
    };
    ASSERT_TRUE(eventually([&] { return classes_known() > 0; })) << "the folder was read";
    EXPECT_EQ(classes_known(), 3);
    for (int i = 0; i < kEntries; ++i)
      EXPECT_EQ(name_of(found, "app" + std::to_string(i)), "App " + std::to_string(i)) << i;
    EXPECT_EQ(found.find("app99", ""), std::nullopt);
  }
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("more than 3 desktop entries: the others are looked up by file name"), std::string::npos)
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
