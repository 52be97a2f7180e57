// The permissions list as the session's probes make it.
#include "platform/capability_rows.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_probes.h"
#include "platform/unsupported_probes.h"

namespace platform {
namespace {

std::vector<std::string> keys(const std::vector<CapabilityRow>& rows) {
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.key);
  return out;
}

// Nothing can be granted on a desktop no backend covers: a Request that can never succeed, or a
// start-up notice about screen recording, would send the person looking for a switch that is not there.
TEST(CapabilityRows, AnUnsupportedDesktopShowsItsOneRowAlone) {
  UnsupportedDesktopProbes unsupported("weston");
  const auto rows =
      capability_rows({.screenshots = true, .window_shots = true, .key_counts = true}, unsupported);
  ASSERT_EQ(keys(rows), std::vector<std::string>{"desktop"});
  EXPECT_EQ(rows[0].state, CapabilityState::unavailable);
  EXPECT_FALSE(rows[0].required);
  EXPECT_FALSE(rows[0].can_request);
}

// Privacy mode's window shot holds the front window's pixels alone: Permissions says, while privacy
// mode is chosen and only then, how this desktop takes it (the window's own picture, a crop kept
// only when nothing lies over the window) or that it takes none. Nothing there can be requested.
TEST(CapabilityRows, WindowShotsSayHowThisDesktopTakesThemInPrivacyMode) {
  FakeProbes probes;
  const struct {
    CaptureWanted wanted;
    std::vector<std::string> keys;
  } choices[] = {
      {{.screenshots = true, .window_shots = true}, {"screen_recording", "window_shots"}},
      {{.screenshots = true, .window_shots = false}, {"screen_recording"}},  // normal, full screen
      {{.screenshots = false, .window_shots = true}, {}},
  };
  for (const auto& c : choices) EXPECT_EQ(keys(capability_rows(c.wanted, probes)), c.keys);

  const struct {
    WindowShotKind kind;
    CapabilityState state;
    std::string reason;
  } kinds[] = {
      {WindowShotKind::own_picture, CapabilityState::granted, "own_picture"},
      {WindowShotKind::checked_crop, CapabilityState::granted, "checked_crop"},
      {WindowShotKind::crop_sees_windows_only, CapabilityState::granted, "crop_sees_windows_only"},
      {WindowShotKind::none, CapabilityState::unavailable, "none"},
  };
  for (const auto& c : kinds) {
    probes.set_window_shot_kind(c.kind);
    const auto rows = capability_rows({.screenshots = true, .window_shots = true}, probes);
    ASSERT_EQ(rows.size(), 2u) << c.reason;
    EXPECT_EQ(rows[1].state, c.state) << c.reason;
    EXPECT_EQ(rows[1].reason, c.reason);
    EXPECT_FALSE(rows[1].required || rows[1].can_request || rows[1].can_open_settings) << c.reason;
  }
}

// A backend that does not say how it takes window shots takes none: privacy mode then skips the shot
// rather than keep one that may hold what lies over the window.
TEST(CapabilityRows, ABackendThatDoesNotSayHowItShootsWindowsTakesNone) {
  class Undeclared final : public Probes {
   public:
    std::optional<double> idle_seconds() override { return std::nullopt; }
    std::optional<FrontWindow> front_window() override { return std::nullopt; }
    std::uint32_t key_down_count() override { return 0; }
    bool screen_capture_allowed() override { return true; }
    util::Result<std::vector<DisplayInfo>> displays() override { return std::vector<DisplayInfo>{}; }
    util::Result<RgbaImage> capture_display(const DisplayInfo&) override { return util::err("none"); }
    util::Result<std::vector<WindowInfo>> windows() override { return std::vector<WindowInfo>{}; }
    util::Result<RgbaImage> capture_window(std::uint64_t) override { return util::err("none"); }
    util::Status open_settings_pane(SettingsPane) override { return util::err("none"); }
    BrowserAutomationState browser_automation_status(bool) override {
      return BrowserAutomationState::unavailable;
    }
    std::optional<NativeBrowserTab> sample_native_browser() override { return std::nullopt; }
  } probes;
  EXPECT_FALSE(probes.window_capture_available());
  const auto rows = capability_rows({.screenshots = true, .window_shots = true}, probes);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].state, CapabilityState::unavailable);
  EXPECT_EQ(rows[1].reason, "none");
}

}  // namespace
}  // namespace platform
