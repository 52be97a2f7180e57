// The permissions list as the session's probes make it.
#include "platform/capability_rows.h"

#include <gtest/gtest.h>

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
  const auto rows = capability_rows(/*screenshots_wanted=*/true, /*key_counts_wanted=*/true, unsupported);
  ASSERT_EQ(keys(rows), std::vector<std::string>{"desktop"});
  EXPECT_EQ(rows[0].state, CapabilityState::unavailable);
  EXPECT_FALSE(rows[0].required);
  EXPECT_FALSE(rows[0].can_request);
}

}  // namespace
}  // namespace platform
