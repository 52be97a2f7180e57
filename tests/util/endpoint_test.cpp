#include "util/endpoint.h"

#include <gtest/gtest.h>

#include "build_config.h"
#include "support/scoped_env.h"

namespace {
const std::string kProduction = build_config::kProductionBackendUrl;
const std::string kStaging = build_config::kStagingBackendUrl;
}  // namespace

TEST(Endpoint, BaseUrlFromEnvironmentOrDefault) {
  {
    support::ScopedEnv env("KORVANE_BACKEND_URL", std::nullopt);
    EXPECT_EQ(util::backend_base_url(), build_config::kDefaultBackendUrl);
  }
  {
    support::ScopedEnv env("KORVANE_BACKEND_URL", "");
    EXPECT_EQ(util::backend_base_url(), build_config::kDefaultBackendUrl);
  }
  {
    support::ScopedEnv env("KORVANE_BACKEND_URL", " http://127.0.0.1:9/ ");
    EXPECT_EQ(util::backend_base_url(), " http://127.0.0.1:9/ ");  // not trimmed
  }
  {
    support::ScopedEnv env("KORVANE_BACKEND_URL", "http://bad\xff");
    EXPECT_EQ(util::backend_base_url(), build_config::kDefaultBackendUrl);
  }
}

TEST(Endpoint, HostedOnlyForProductionWithTrailingSlashes) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {std::nullopt, false},        {"", false},
      {kProduction, true},          {kProduction + "///", true},
      {kProduction + "/v1", false}, {kStaging, false},
      {kProduction + " ", false},
  };
  for (const auto& [value, hosted] : cases) {
    support::ScopedEnv env("KORVANE_BACKEND_URL", value);
    EXPECT_EQ(util::hosted_backend(), hosted) << value.value_or("(unset)");
  }
}

TEST(Endpoint, BrowserEnvironmentNames) {
  const std::pair<std::string, std::string_view> cases[] = {
      {kProduction, "production"},         {kProduction + "/", "production"},
      {kStaging + "/", "staging"},         {build_config::kDefaultBackendUrl, "self-hosted"},
      {"http://localhost:8080/", "local"}, {"http://LOCALHOST", "local"},
      {"http://127.0.0.1", "local"},       {"http://[::1]:3000", "local"},
      {"http://127.0.0.2", "self-hosted"}, {"https://tracker.example.org", "self-hosted"},
      {"not a url", "self-hosted"},        {"mailto:me@localhost", "self-hosted"},
  };
  for (const auto& [url, name] : cases) EXPECT_EQ(util::browser_environment(url), name) << url;
}
