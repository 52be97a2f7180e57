#include "update/version.h"

#include <gtest/gtest.h>

namespace {

bool newer(const char* candidate, const char* current) {
  return update::is_newer(update::parse_version(candidate).value(), update::parse_version(current).value());
}

}  // namespace

TEST(UpdateVersion, OrdersBySemanticVersionPrecedence) {
  struct Case {
    const char* candidate;
    const char* current;
    bool newer;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"1.7.23", "1.7.22", true},
           {"1.7.22", "1.7.22", false},
           {"1.7.9", "1.7.22", false},  // numeric, not text order
           {"1.10.0", "1.9.99", true},
           {"2.0.0", "1.99.99", true},
           {"1.7.22-rc.1", "1.7.22", false},  // a pre-release sorts before its release
           {"1.7.23-rc.1", "1.7.22", true},
           {"1.7.23-rc.10", "1.7.23-rc.9", true},
           {"1.7.23-rc.1", "1.7.23-1", true},  // alphanumeric after numeric identifiers
           {"1.7.22+build.9", "1.7.22", false},
       }) {
    EXPECT_EQ(newer(c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
  }
}

TEST(UpdateVersion, RejectsMalformedVersions) {
  for (const char* text : {"", "1.7", "1.7.22.1", "v1.7.22", "01.7.22", "1.7.x", "1.7.22-", "1.7.22-a..b",
                           "1.7.99999999999999999999999", " 1.7.22", "1.7.22-é"}) {
    EXPECT_FALSE(update::parse_version(text)) << text;
  }
  EXPECT_TRUE(update::parse_version("0.0.0"));
}
