#include "util/origin_only.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

namespace {

TEST(OriginOnly, GivesSchemeHostAndOnlyANonDefaultPort) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"https://u:p@Example.COM:443/a?b#c", "https://example.com"},
      {"http://example.com:8080/x", "http://example.com:8080"},
      {"http://[::1]:3000/", "http://[::1]:3000"},
      {"http://127.0.0.1/", "http://127.0.0.1"},
      {"ftp://example.com/", std::nullopt},
      {"chrome://newtab", std::nullopt},
      {"example.com", std::nullopt},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(util::origin_only(url), origin) << url;
}

}  // namespace
