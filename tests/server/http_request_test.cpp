#include "server/http_request.h"

#include <gtest/gtest.h>

namespace {

using server::HttpRequest;
using server::parse_request_head;

TEST(HttpRequestHead, ReadsTheRequestLineAndHeaders) {
  auto parsed = parse_request_head(
      "POST /%69ngest?x=1 HTTP/1.1\r\nHost: 127.0.0.1:1\r\nX-Korvane-Token:  abc \t\r\nEmpty:\r\n"
      "x-korvane-token: second");
  ASSERT_TRUE(std::holds_alternative<HttpRequest>(parsed));
  const auto& request = std::get<HttpRequest>(parsed);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/ingest");
  EXPECT_EQ(request.header("x-korvane-token"), "abc");  // the first, trimmed
  EXPECT_EQ(request.header_count("X-KORVANE-TOKEN"), 2u);
  EXPECT_EQ(request.header("empty"), "");
  EXPECT_FALSE(request.header("Origin"));
  EXPECT_TRUE(request.wants_keep_alive());
}

TEST(HttpRequestHead, KeepAliveFollowsTheVersionAndConnectionHeader) {
  const std::pair<const char*, bool> cases[] = {
      {"GET / HTTP/1.1", true},
      {"GET / HTTP/1.1\r\nConnection: Close", false},
      {"GET / HTTP/1.0", false},
      {"GET / HTTP/1.0\r\nConnection: keep-alive", true},
  };
  for (const auto& [head, keep] : cases)
    EXPECT_EQ(std::get<HttpRequest>(parse_request_head(head)).wants_keep_alive(), keep) << head;
}

TEST(HttpRequestHead, RefusesMalformedAndOversizedHeads) {
  std::string many = "GET / HTTP/1.1";
  for (std::size_t i = 0; i <= server::kMaxHeaderCount; ++i) many += "\r\nA" + std::to_string(i) + ": x";
  const std::pair<std::string, int> cases[] = {
      {"GET / HTTP/1.1\r\nHost : x", 400},            // space before the colon
      {"GET / HTTP/1.1\r\nHost: x\r\n folded", 400},  // folded line
      {"GET / HTTP/1.1\r\nNo colon", 400},
      {"GET / HTTP/1.1\r\nA: b\x01", 400},
      {std::string("GET / HTTP/1.1\r\nA: b") + '\0' + "c", 400},
      {"GET http://x/ HTTP/1.1", 400},
      {"GET /a b HTTP/1.1", 400},
      {"G(T / HTTP/1.1", 400},
      {"GET /", 400},
      {"GET / HTTP/2.0", 505},
      {many, 431},
      {"GET / HTTP/1.1\r\nA: " + std::string(server::kMaxHeadBytes, 'a'), 431},
  };
  for (const auto& [head, status] : cases) {
    auto parsed = parse_request_head(head);
    ASSERT_TRUE(std::holds_alternative<int>(parsed)) << head.substr(0, 60);
    EXPECT_EQ(std::get<int>(parsed), status) << head.substr(0, 60);
  }
}

}  // namespace
