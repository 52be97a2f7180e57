#include "util/url.h"

#include <gtest/gtest.h>

TEST(Url, ParsesEveryComponent) {
  auto url = util::parse_url("HTTPS://user:pa ss@Example.COM:8443/a/b?x=1&y#frag");
  ASSERT_TRUE(url) << url.error();
  EXPECT_EQ(url->scheme, "https");
  EXPECT_EQ(url->username, "user");
  EXPECT_EQ(url->password, "pa ss");
  EXPECT_EQ(url->host_kind, util::Url::HostKind::domain);
  EXPECT_EQ(url->host, "example.com");
  EXPECT_EQ(url->port, 8443);
  EXPECT_EQ(url->path, "/a/b");
  EXPECT_EQ(url->query, "x=1&y");
  EXPECT_EQ(url->fragment, "frag");
}

TEST(Url, HostForms) {
  struct Case {
    const char* text;
    util::Url::HostKind kind;
    const char* host;
    std::optional<std::uint16_t> port;
    const char* path;
  };
  using K = util::Url::HostKind;
  const Case cases[] = {
      {"http://localhost:3000/", K::domain, "localhost", 3000, "/"},
      {"http://127.0.0.1", K::ipv4, "127.0.0.1", std::nullopt, "/"},
      {"http://127.1:80/x", K::ipv4, "127.0.0.1", std::nullopt, "/x"},  // default port dropped
      {"http://0x7f.0.0.1/", K::ipv4, "127.0.0.1", std::nullopt, "/"},
      {"http://[0:0::1]:8080", K::ipv6, "[::1]", 8080, "/"},
      {"https://EX%41MPLE.com", K::domain, "example.com", std::nullopt, "/"},
      {"  http://a.b\t.c/p  ", K::domain, "a.b.c", std::nullopt, "/p"},
      {"mailto:someone@example.com", K::none, "", std::nullopt, "someone@example.com"},
      {"git://Host/repo", K::domain, "Host", std::nullopt, "/repo"},  // not special: kept as given
  };
  for (const auto& c : cases) {
    auto url = util::parse_url(c.text);
    ASSERT_TRUE(url) << c.text << ": " << url.error();
    EXPECT_EQ(url->host_kind, c.kind) << c.text;
    EXPECT_EQ(url->host, c.host) << c.text;
    EXPECT_EQ(url->port, c.port) << c.text;
    EXPECT_EQ(url->path, c.path) << c.text;
  }
}

TEST(Url, RefusesBrokenUrls) {
  for (const char* text : {"", "localhost", "/relative/path", "1http://x", "http://", "http://:80/",
                           "http://a b/", "http://x:99999/", "http://x:8o/", "http://[::1/", "http://[zz]/",
                           "http://256.0.0.1/", "http://1.2.3.4.5/"}) {
    EXPECT_FALSE(util::parse_url(text)) << text;
  }
}

TEST(Url, SerialisesBack) {
  auto url = util::parse_url("https://key@HOST:9000/api/42?q#f");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->str(), "https://key@host:9000/api/42?q#f");
  EXPECT_EQ(util::parse_url("http://x")->port_or_default(), 80);
}
