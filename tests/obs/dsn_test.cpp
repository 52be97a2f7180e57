#include "obs/dsn.h"

#include <gtest/gtest.h>

#include "build_config.h"
#include "support/scoped_env.h"

TEST(Dsn, ParsesIntoEnvelopeEndpointAndAuthHeader) {
  auto dsn = obs::parse_dsn("https://0123abcd@o1.ingest.example.com:8443/sub/path/4500000001");
  ASSERT_TRUE(dsn) << dsn.error();
  EXPECT_EQ(dsn->public_key, "0123abcd");
  EXPECT_EQ(dsn->project_id, "4500000001");
  EXPECT_EQ(dsn->envelope_url(), "https://o1.ingest.example.com:8443/sub/path/api/4500000001/envelope/");
  EXPECT_EQ(dsn->auth_header(),
            "Sentry sentry_version=7, sentry_key=0123abcd, sentry_client=korvane-native/1.7.10");
  EXPECT_EQ(obs::parse_dsn("http://key@127.0.0.1:9000/42")->envelope_url(),
            "http://127.0.0.1:9000/api/42/envelope/");
  EXPECT_TRUE(obs::parse_dsn(build_config::kDefaultSentryDsn));
}

TEST(Dsn, RefusesIncompleteAddresses) {
  for (const char* text : {"", "not a dsn", "https://o1.example.com/42", "ftp://key@host/42",
                           "https://key@host/", "https://key@host/abc", "https://key@host/42?x=1"}) {
    EXPECT_FALSE(obs::parse_dsn(text)) << text;
  }
}

TEST(Dsn, EnvironmentOverridesUnlessEmpty) {
  {
    support::ScopedEnv env("KORVANE_SENTRY_DSN", "http://k@127.0.0.1:1/7");
    EXPECT_EQ(obs::configured_dsn(), "http://k@127.0.0.1:1/7");
  }
  for (std::optional<std::string> unset : {std::optional<std::string>(), std::optional<std::string>("")}) {
    support::ScopedEnv env("KORVANE_SENTRY_DSN", unset);
    EXPECT_EQ(obs::configured_dsn(), build_config::kDefaultSentryDsn);
  }
}
