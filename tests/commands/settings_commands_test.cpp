#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command_fixture.h"
#include "commands/settings_merge.h"
#include "settings/settings_file.h"
#include "storage/capture.h"
#include "support/unprivileged_rerun.h"
#include "trackers/apply_settings.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;
using settings::Settings;

TEST(SettingsMerge, KeepsWhatTheModeDoesNotLetTheUserChange) {
  Settings old;
  old.locale = "de";
  old.device_id = "id";
  old.screenshot_consented = true;
  Settings sent;
  sent.locale = "fr";
  sent.device_id = "other";
  sent.theme = "dark";
  sent.screenshot_interval_s = 60;
  sent.idle_threshold_s = 120;
  sent.screenshot_retention_days = 7;
  sent.screenshot_mode = "full_screen";
  sent.screenshot_skip_apps = {"Only"};
  sent.capture_screenshots = false;
  sent.count_keystrokes = false;
  sent.domain_only = true;
  sent.native_browser_tracking = true;
  sent.screenshot_consented = false;
  sent.activity_counts_consented = true;

  storage::CaptureManaged managed{.managed = true};
  storage::CaptureManaged family_override{.managed = true, .allow_employee_override = true, .family = true};
  storage::CaptureManaged family{.managed = true, .family = true};
  struct Case {
    const char* name;
    commands::SaveMode mode;
    bool local_only;
    bool interval_taken;
    bool thresholds_taken;
    bool switches_taken;
  };
  for (const auto& c : {
           Case{"personal and staying local", {.personal = true}, true, true, true, true},
           Case{"personal, leaving", {.personal = true}, false, false, true, true},
           Case{"workspace asking for local", {}, true, false, true, true},
           Case{"managed", {.policy = managed}, false, false, false, true},
           Case{"family with override", {.policy = family_override}, false, false, true, true},
           Case{"family without override", {.policy = family}, false, false, false, true},
           Case{"task timer",
                {.non_family_workspace = true, .policy = family_override},
                false,
                false,
                false,
                false},
       }) {
    auto s = sent;
    s.local_only = c.local_only;
    auto merged = commands::merge_sent_settings(old, s, c.mode);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(merged.locale, "de");
    EXPECT_EQ(merged.device_id, "id");
    EXPECT_EQ(merged.theme, "dark");
    EXPECT_EQ(merged.local_only, c.local_only);
    EXPECT_EQ(merged.screenshot_interval_s, c.interval_taken ? 60u : 300u);
    EXPECT_EQ(merged.idle_threshold_s, c.thresholds_taken ? 120u : 60u);
    EXPECT_EQ(merged.screenshot_retention_days, c.thresholds_taken ? 7u : 30u);
    EXPECT_EQ(merged.screenshot_mode, c.thresholds_taken ? "full_screen" : "privacy");
    EXPECT_EQ(merged.screenshot_skip_apps == sent.screenshot_skip_apps, c.thresholds_taken);
    EXPECT_EQ(merged.capture_screenshots, !c.switches_taken);
    EXPECT_EQ(merged.count_keystrokes, !c.switches_taken);
    EXPECT_EQ(merged.domain_only, c.switches_taken);
    EXPECT_EQ(merged.native_browser_tracking, c.switches_taken);
    // In task-timer mode a consent can be given but not withdrawn.
    EXPECT_EQ(merged.screenshot_consented, !c.switches_taken);
    EXPECT_TRUE(merged.activity_counts_consented);
  }
}

class SettingsCommandHandlers : public support::CommandFixture {
 protected:
  Settings saved() const {
    auto text = util::read_file(dir_.path() / "settings.json");
    EXPECT_TRUE(text);
    auto parsed = settings::parse_settings(text ? *text : "");
    EXPECT_TRUE(parsed);
    return parsed ? *parsed : Settings{};
  }
  json send(Settings s) { return {{"value", settings::settings_to_json(s)}}; }
  fs::path autostart_entry() const {
    return dir_.path() / "config" / "autostart" / "com.halvoric.vemtotracking.desktop";
  }
};

TEST_F(SettingsCommandHandlers, SaveWritesTheMergedRecordAndAppliesIt) {
  Settings loaded;
  loaded.locale = "de";
  loaded.device_id = "dev";
  loaded.launch_on_login = false;
  start(/*personal=*/true, loaded);
  std::vector<bool> dock;
  state_.apply_hide_dock = [&dock](bool hide) { dock.push_back(hide); };

  auto s = state_.settings->local();
  s.locale = "fr";
  s.device_id = "stolen";
  s.theme = "dark";
  s.idle_threshold_s = 120;
  s.screenshot_retention_days = 7;
  s.hide_dock = true;
  s.launch_on_login = true;
  EXPECT_TRUE(value("set_settings", send(s)).is_null());

  auto file = saved();
  EXPECT_EQ(file, state_.settings->local());
  EXPECT_EQ(file.theme, "dark");
  EXPECT_EQ(file.locale, "de");
  EXPECT_EQ(file.device_id, "dev");
  EXPECT_EQ(state_.control->idle_threshold_s.load(), 120u);
  EXPECT_EQ(dock, std::vector<bool>{true});
  EXPECT_EQ(*util::read_file(storage::retention_file(capture().directory())), "7");
  EXPECT_TRUE(fs::exists(autostart_entry()));

  // The same launch-at-login choice leaves the entry alone.
  fs::remove(autostart_entry());
  EXPECT_TRUE(value("set_settings", send(file)).is_null());
  EXPECT_FALSE(fs::exists(autostart_entry()));

  // A value that is not a settings record changes nothing.
  auto bad = send(file);
  bad["value"].erase("theme");
  EXPECT_EQ(error("set_settings", bad).rfind("invalid args `value` for command `set_settings`: ", 0), 0u);
  EXPECT_EQ(saved(), file);
}

TEST_F(SettingsCommandHandlers, AManagedPolicyKeepsThresholdsUnlessAFamilyMayOverride) {
  start(/*personal=*/false);
  sign_in(support::kFamily);
  auto apply = [this](bool override) {
    storage::Policy policy{
        .managed = true, .allow_employee_override = override, .screenshot_interval_s = 600, .kind = "family"};
    auto epoch = state_.auth->epoch();
    ASSERT_TRUE(state_.auth->when_current(
        epoch, [&] { trackers::apply_policy(*state_.settings, epoch, policy, *state_.control); }));
  };
  auto s = state_.settings->local();
  s.idle_threshold_s = 120;
  s.screenshot_mode = "full_screen";

  apply(false);
  value("set_settings", send(s));
  EXPECT_EQ(saved().idle_threshold_s, 60u);
  EXPECT_EQ(saved().screenshot_mode, "privacy");

  apply(true);
  value("set_settings", send(s));
  EXPECT_EQ(saved().idle_threshold_s, 120u);
  EXPECT_EQ(saved().screenshot_mode, "full_screen");
  EXPECT_EQ(state_.control->idle_threshold_s.load(), 120u);
  EXPECT_EQ(state_.control->screenshot_interval_s.load(), 600u);  // the policy's, over the local 300
}

TEST_F(SettingsCommandHandlers, TaskTimerWorkspaceKeepsCaptureSwitches) {
  start(/*personal=*/false);
  sign_in(support::kTeam);
  auto s = state_.settings->local();
  s.capture_screenshots = false;
  s.count_keystrokes = false;
  s.screenshot_consented = true;
  value("set_settings", send(s));
  s.screenshot_consented = false;
  value("set_settings", send(s));
  auto file = saved();
  EXPECT_TRUE(file.capture_screenshots);
  EXPECT_TRUE(file.count_keystrokes);
  EXPECT_TRUE(file.screenshot_consented);
}

TEST_F(SettingsCommandHandlers, GoingLocalSwitchesToPersonalAndAppliesThere) {
  start(/*personal=*/false);
  sign_in(support::kFamily);
  const auto before = state_.auth->epoch();
  auto s = state_.settings->local();
  s.local_only = true;
  s.screenshot_interval_s = 60;  // not yet personal: the interval stays
  s.screenshot_retention_days = 3;
  EXPECT_TRUE(value("set_settings", send(s)).is_null());
  EXPECT_GT(state_.auth->epoch(), before);
  EXPECT_TRUE(state_.auth->capture_identity().personal);
  EXPECT_EQ(saved().screenshot_interval_s, 300u);
  EXPECT_EQ(*util::read_file(storage::retention_file(capture().directory())), "3");
  EXPECT_EQ(capture().directory().filename(), "personal");
}

// Identity moved between saving and applying: the answer says so, memory still equals the file,
// so that the next language change cannot write the older record back.
TEST_F(SettingsCommandHandlers, IdentityChangeAfterTheSaveKeepsMemoryEqualToTheFile) {
  bool moved = false;
  start(/*personal=*/true, {}, [&](const fs::path& path) {
    if (!std::exchange(moved, true)) state_.auth->set_personal(false);
    return storage::Db::open(path);
  });
  auto s = state_.settings->local();
  s.theme = "dark";
  s.idle_threshold_s = 120;
  EXPECT_EQ(error("set_settings", send(s)), "session changed");
  EXPECT_EQ(saved().theme, "dark");
  EXPECT_EQ(state_.settings->local(), saved());
  EXPECT_EQ(state_.control->idle_threshold_s.load(), 60u);  // the recorders were not told

  EXPECT_TRUE(value("set_locale", {{"locale", "de"}}).is_null());
  EXPECT_EQ(saved().theme, "dark");
  EXPECT_EQ(saved().idle_threshold_s, 120u);
  EXPECT_EQ(saved().locale, "de");
}

// The page says a read-only data folder in the person's words: the failure is named as the
// folder's only when the folder refuses new files.
TEST_F(SettingsCommandHandlers, ASaveIntoAReadOnlyDataFolderIsNamedSo) {
  if (::geteuid() == 0) {
    const auto rerun = support::rerun_current_test_unprivileged();
    EXPECT_EQ(rerun.exit_status, 0) << rerun.output;
    EXPECT_NE(rerun.output.find("[  PASSED  ] 1 test"), std::string::npos) << rerun.output;
    return;
  }
  start(/*personal=*/true);
  auto s = state_.settings->local();
  const auto before = s;
  s.theme = s.theme == "dark" ? "light" : "dark";

  fs::remove(dir_.path() / "settings.json");
  fs::create_directory(dir_.path() / "settings.json");
  const auto in_the_way = error("set_settings", send(s));
  EXPECT_FALSE(in_the_way.empty());
  EXPECT_FALSE(in_the_way.starts_with("[")) << in_the_way;
  fs::remove(dir_.path() / "settings.json");

  ::chmod(dir_.path().c_str(), 0555);
  const auto refused = error("set_settings", send(s));
  ::chmod(dir_.path().c_str(), 0755);
  EXPECT_TRUE(refused.starts_with("[data-folder-not-writable] ")) << refused;
  EXPECT_NE(refused.find("Permission denied"), std::string::npos) << refused;
  EXPECT_EQ(state_.settings->local(), before);
}

TEST_F(SettingsCommandHandlers, LocaleIsStoredAsGivenAndRelabelsTheTray) {
  start(/*personal=*/true);
  std::vector<std::string> labels;
  state_.relabel_tray = [&labels](const std::string& locale) { labels.push_back(locale); };
  EXPECT_TRUE(value("set_locale", {{"locale", "pt-BR"}}).is_null());
  EXPECT_TRUE(value("set_locale", {{"locale", "xx"}}).is_null());
  EXPECT_EQ(saved().locale, "xx");
  EXPECT_EQ(state_.settings->local().locale, "xx");
  EXPECT_EQ(labels, (std::vector<std::string>{"pt-BR", "xx"}));

  // A file that cannot be written: the error, no relabel, the language kept in memory.
  fs::remove(dir_.path() / "settings.json");
  fs::create_directory(dir_.path() / "settings.json");
  EXPECT_FALSE(error("set_locale", {{"locale", "de"}}).empty());
  EXPECT_EQ(labels.size(), 2u);
  EXPECT_EQ(state_.settings->local().locale, "de");
}

TEST_F(SettingsCommandHandlers, AWaylandSessionListsItsOwnRowsAndNoKeyCounter) {
  start(/*personal=*/true);
  {
    auto settings = state_.settings->settings.lock();
    settings->capture_screenshots = false;
    settings->count_keystrokes = true;
  }
  probes_->set_key_counting_available(false);
  probes_->set_session_rows({platform::CapabilityRow{.key = "gnome_extension",
                                                     .label = "GNOME Shell extension",
                                                     .description = "d",
                                                     .state = platform::CapabilityState::denied,
                                                     .can_open_settings = false,
                                                     .reason = "disabled"}},
                            util::err("GNOME Shell did not enable the extension x"));
  const auto rows = value("permissions_status");
  ASSERT_EQ(rows.size(), 2u) << rows;
  EXPECT_EQ(rows[0]["key"], "keystrokes");
  EXPECT_EQ(rows[0]["state"], "unavailable");
  EXPECT_EQ(rows[0]["can_request"], false);
  EXPECT_EQ(rows[1]["key"], "gnome_extension");
  EXPECT_EQ(rows[1]["reason"], "disabled");
  EXPECT_EQ(value("key_counting_status"), json({{"available", false}}));

  EXPECT_EQ(error("request_permission", {{"which", "gnome_extension"}}),
            "GNOME Shell did not enable the extension x");
  EXPECT_FALSE(error("request_permission", json::object()).empty());
  EXPECT_EQ(probes_->requested_rows(), (std::vector<std::string>{"gnome_extension"}));

  // Key counts not wanted: no key row.
  state_.settings->settings.lock()->count_keystrokes = false;
  EXPECT_EQ(value("permissions_status").size(), 1u);
}

TEST_F(SettingsCommandHandlers, PermissionRowFollowsTheScreenshotChoice) {
  start(/*personal=*/true);
  auto set = [this](auto change) {
    auto guard = state_.settings->settings.lock();
    change(*guard);
  };
  // Privacy mode's window-shots row comes with the screenshots row (capability_rows_test).
  set([](Settings& s) { s.screenshot_mode = "full_screen"; });
  const json row = {{"key", "screen_recording"},
                    {"label", "Screen Recording"},
                    {"description", "Lets the app capture periodic screenshots."},
                    {"state", "granted"},
                    {"required", true},
                    {"can_request", true},
                    {"can_open_settings", true}};
  EXPECT_EQ(value("permissions_status"), json::array({row}));  // defaults: consent version 0

  struct Case {
    bool screenshots, onboarded;
    int version;
    bool consented, screenshot_consented;
    std::size_t rows;
  };
  for (const auto& c : {Case{false, false, 0, true, true, 0}, Case{true, true, 1, false, false, 0},
                        Case{true, true, 1, true, false, 1}, Case{true, true, 2, true, false, 0},
                        Case{true, true, 2, false, true, 1}, Case{true, false, 2, false, false, 1}}) {
    set([&](Settings& s) {
      s.capture_screenshots = c.screenshots;
      s.onboarding_completed = c.onboarded;
      s.capture_consent_version = static_cast<std::uint8_t>(c.version);
      s.consented = c.consented;
      s.screenshot_consented = c.screenshot_consented;
    });
    EXPECT_EQ(value("permissions_status").size(), c.rows) << c.screenshots << c.onboarded << c.version;
  }

  probes_->set_screen_capture_allowed(false);
  set([](Settings& s) { s.capture_screenshots = true; });
  EXPECT_EQ(value("permissions_status")[0]["state"], "denied");

  // In a task-timer workspace the policy decides, even over a local "off".
  state_.auth->set_personal(false);
  sign_in(support::kTeam);
  EXPECT_EQ(value("permissions_status").size(), 0u);  // no policy requires screenshots yet
  set([](Settings& s) { s.capture_screenshots = false; });
  auto epoch = state_.auth->epoch();
  storage::Policy policy{
      .managed = true, .screenshot_interval_s = 300, .kind = "team", .require_screenshots = false};
  ASSERT_TRUE(state_.auth->when_current(
      epoch, [&] { trackers::apply_policy(*state_.settings, epoch, policy, *state_.control); }));
  EXPECT_EQ(value("permissions_status").size(), 0u);
  policy.require_screenshots = true;
  ASSERT_TRUE(state_.auth->when_current(
      epoch, [&] { trackers::apply_policy(*state_.settings, epoch, policy, *state_.control); }));
  EXPECT_EQ(value("permissions_status").size(), 1u);
}

TEST_F(SettingsCommandHandlers, ConsentNoticeReadsTheSavedSettings) {
  start(/*personal=*/true);
  auto notice = [](bool keys, bool declined) {
    return json{{"key_counts_need_consent", keys}, {"capture_declined", declined}};
  };
  EXPECT_EQ(value("consent_notice"), notice(true, false));  // defaults: consent version 0, keys on
  {
    auto stored = state_.settings->settings.lock();
    stored->capture_consent_version = 1;
  }
  EXPECT_EQ(value("consent_notice"), notice(false, true));
}

TEST_F(SettingsCommandHandlers, PanesAndBrowserAutomation) {
  start(/*personal=*/true);
  EXPECT_TRUE(value("open_permission_settings", {{"which", "screen_recording"}}).is_null());
  for (const char* which : {"", "Screen_Recording", "camera"})
    EXPECT_EQ(error("open_permission_settings", {{"which", which}}),
              std::string("unknown permission: ") + which);

  probes_->set_settings_pane_result(util::err("no settings application for this desktop"));
  EXPECT_TRUE(value("open_permission_settings", {{"which", "screen_recording"}}).is_null());
  EXPECT_EQ(error("open_browser_automation_settings"), "no settings application for this desktop");
  EXPECT_EQ(probes_->opened_panes(),
            (std::vector<platform::SettingsPane>{platform::SettingsPane::screen_capture,
                                                 platform::SettingsPane::screen_capture,
                                                 platform::SettingsPane::browser_automation}));

  EXPECT_EQ(error("request_browser_automation", {{"browser", "Chrome"}}), "unsupported browser");
  probes_->set_browser_status(platform::BrowserAutomationState::not_running);
  EXPECT_EQ(value("request_browser_automation", {{"browser", "chrome"}}), "not_running");
  EXPECT_TRUE(value("native_browser_status").is_null()) << "nothing reads browser tabs here";
}

}  // namespace
