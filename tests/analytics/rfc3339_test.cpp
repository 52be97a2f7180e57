#include "analytics/rfc3339.h"

#include <gtest/gtest.h>

using namespace std::chrono;
using namespace std::chrono_literals;

TEST(Rfc3339, WritesUtcWithTheShortestFraction) {
  const auto base = sys_days{2026y / December / 16} + 6h + 42min + 35s;
  const struct {
    system_clock::time_point time;
    const char* expected;
  } cases[] = {
      {base, "2026-12-16T06:42:35Z"},
      {base + 120ms, "2026-12-16T06:42:35.12Z"},
      {base + 1ns, "2026-12-16T06:42:35.000000001Z"},
      {base + 999'999'999ns, "2026-12-16T06:42:35.999999999Z"},
      {sys_days{2024y / February / 29} + 23h + 59min + 59s, "2024-02-29T23:59:59Z"},
      {sys_days{1970y / January / 1} - 500ms, "1969-12-31T23:59:59.5Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(analytics::rfc3339_utc(c.time), c.expected);
}
