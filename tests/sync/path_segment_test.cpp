#include "sync/path_segment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace syncing {
namespace {

TEST(PathSegment, HostileIdsBecomeOneSegment) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b", "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b"},
      {"whatsnew-1.7.22", "whatsnew-1.7.22"},
      {"a_b~c", "a_b~c"},
      {"../../x", "..%2F..%2Fx"},
      {"a/b?c#d", "a%2Fb%3Fc%23d"},
      {"50%", "50%25"},
      {"..\\x", "..%5Cx"},
      {"a b\t\n", "a%20b%09%0A"},
      {"...", "..."},
      {"%2e%2e", "%252e%252e"},
      {"\xc3\xa9", "%C3%A9"},
      {std::string("a\0b", 3), "a%00b"},
  };
  for (const auto& [id, segment] : cases) EXPECT_EQ(path_segment(id), segment) << id;
}

TEST(PathSegment, IdsThatAreDotSegmentsOrEmptyAreRefused) {
  for (const char* id : {"", ".", ".."}) EXPECT_FALSE(path_segment(id)) << id;
}

}  // namespace
}  // namespace syncing
