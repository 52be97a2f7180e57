#include "support/fake_service.h"

#include <gtest/gtest.h>

#include <thread>

#include "net/http_client.h"

using namespace std::chrono_literals;
using support::FakeResponse;
using support::FakeService;
using support::PathMatch;

namespace {

std::pair<long, std::string> get(const FakeService& service, const std::string& path,
                                 net::HttpMethod method = net::HttpMethod::Get) {
  const auto result = net::HttpClient().send({.method = method, .url = service.base_url() + path});
  return result.ok() ? std::pair{result->status, result->body} : std::pair{0L, result.error().text()};
}

}  // namespace

TEST(FakeService, QueuedAnswersComeFirstThenTheStandingOneThen404) {
  FakeService service;
  service.respond_once("GET", "/v1/x", FakeResponse::text(500, "first"));
  service.respond_once("GET", "/v1/x", FakeResponse::text(201, "second"));
  service.respond_always("GET", PathMatch::prefix("/v1/"), FakeResponse::text(200, "standing"));

  EXPECT_EQ(get(service, "/v1/x"), std::pair(500L, std::string("first")));
  EXPECT_EQ(get(service, "/v1/x"), std::pair(201L, std::string("second")));
  EXPECT_EQ(get(service, "/v1/x"), std::pair(200L, std::string("standing")));
  EXPECT_EQ(get(service, "/v1/y"), std::pair(200L, std::string("standing")));
  EXPECT_EQ(get(service, "/v1/x", net::HttpMethod::Delete).first, 404);
  const auto [status, body] = get(service, "/v2/x");
  EXPECT_EQ(status, 404);
  EXPECT_EQ(nlohmann::json::parse(body)["error"], "no scripted response for GET /v2/x");

  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[4].method, "DELETE");
  EXPECT_EQ(seen[5].path, "/v2/x");
  EXPECT_LE(seen[0].received_at, seen[5].received_at);
  EXPECT_EQ(service.requests("GET", "/v1/x").size(), 3u);
}

TEST(FakeService, WaitsForRequestsSentFromElsewhere) {
  FakeService service;
  EXPECT_FALSE(service.wait_for_requests(1, 20ms));
  std::jthread sender([&] { get(service, "/ping"); });
  EXPECT_TRUE(service.wait_for_requests(1, 10s));
}

TEST(FakeService, StopsPromptlyWithAnAnswerStillDelayed) {
  const auto started = std::chrono::steady_clock::now();
  std::jthread sender;
  {
    FakeService service;
    service.respond_always("GET", "/slow", FakeResponse{.delay = 60s});
    sender =
        std::jthread([url = service.base_url()] { (void)net::HttpClient().send({.url = url + "/slow"}); });
    ASSERT_TRUE(service.wait_for_requests(1, 10s));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}
