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

// A desktop that does not tell where the front window is can cut no window shot: privacy mode takes
// none there, and Permissions says so while privacy mode is chosen, and only then.
TEST(CapabilityRows, WindowShotsAreUnavailableInPrivacyModeWhereNoWindowBoxIsKnown) {
  FakeProbes probes;
  probes.set_window_shot_kind(WindowShotKind::none);
  const struct {
    CaptureWanted wanted;
    std::vector<std::string> keys;
  } cases[] = {
      {{.screenshots = true, .window_shots = true}, {"screen_recording", "window_shots"}},
      {{.screenshots = true, .window_shots = false}, {"screen_recording"}},  // normal, full screen
      {{.screenshots = false, .window_shots = true}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(keys(capability_rows(c.wanted, probes)), c.keys);
  const auto rows = capability_rows({.screenshots = true, .window_shots = true}, probes);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].state, CapabilityState::unavailable);
  EXPECT_FALSE(rows[1].required || rows[1].can_request || rows[1].can_open_settings);

  probes.set_window_shot_kind(WindowShotKind::own_picture);
  EXPECT_EQ(keys(capability_rows({.screenshots = true, .window_shots = true}, probes)),
            std::vector<std::string>{"screen_recording"});
}

}  // namespace
}  // namespace platform
