#include "platform/desktop_entries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/active_window.h"
#include "platform/desktop_entry_file.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

void write_entry(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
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
  DesktopEntries entries(std::chrono::seconds recheck = std::chrono::seconds(10)) const {
    return DesktopEntries({.data_dirs = {dir_.path() / "home", dir_.path() / "none", dir_.path() / "system"},
                           .languages = {"de_DE", "de"},
                           .recheck = recheck});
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
  auto found = entries();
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

TEST_F(DesktopEntriesTest, SeesEntriesInstalledAndRemovedLater) {
  auto found = entries(std::chrono::seconds(0));
  EXPECT_FALSE(found.find("Signal", "signal"));
  write_entry(system() / "signal-desktop.desktop",
              "[Desktop Entry]\nName=Signal\nStartupWMClass=Signal\nType=Application\n");
  EXPECT_TRUE(found.find("Signal", "signal")) << "a new entry is seen at the next look";
  fs::remove(system() / "signal-desktop.desktop");
  EXPECT_FALSE(found.find("Signal", "signal")) << "so is a removed one";

  // Within the recheck time the folders are not read again.
  auto cached = entries(std::chrono::hours(1));
  EXPECT_FALSE(cached.find("Signal", "signal"));
  write_entry(system() / "signal-desktop.desktop",
              "[Desktop Entry]\nName=Signal\nStartupWMClass=Signal\nType=Application\n");
  EXPECT_FALSE(cached.find("Signal", "signal"));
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
  auto found = entries();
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
