#include "util/bounded_json.h"

#include <gtest/gtest.h>

TEST(BoundedJson, KeepsValuesUpToTheCapAndDropsDeeperOnes) {
  const auto nested = [](std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  const auto at_cap = util::parse_bounded_json(nested(util::kMaxJsonNesting));
  EXPECT_FALSE(at_cap.too_deep);
  EXPECT_TRUE(at_cap.value.is_array());

  // Copying and printing a value this deep used to exhaust the stack.
  const auto hostile = util::parse_bounded_json(R"({"keep":1,"deep":)" + nested(100'000) + "}");
  EXPECT_TRUE(hostile.too_deep);
  const auto copy = hostile.value;
  EXPECT_EQ(copy.dump(), R"({"keep":1,"deep":)" + nested(util::kMaxJsonNesting - 1) + "}");

  const auto broken = util::parse_bounded_json("{\"a\":");
  EXPECT_TRUE(broken.value.is_discarded());
  EXPECT_FALSE(broken.too_deep);
}
