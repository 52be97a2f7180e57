#include "sync/backend_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "client_fixture.h"

using namespace std::chrono_literals;
using net::HttpMethod;
using support::FakeResponse;
using support::RecordedRequest;
using syncing::BackendClient;
using testing_client::ClientFixture;

namespace {

// Not HTTP: a transport failure that libcurl does not retry on a fresh connection.

FakeResponse tokens(const std::string& access, const std::string& refresh) {
  return FakeResponse::json(200, {{"access_token", access}, {"refresh_token", refresh}});
}

std::string bearer(const RecordedRequest& request) {
  return request.header("authorization").value_or("");
}

struct BackendClientTest : ClientFixture, ::testing::Test {
  std::vector<RecordedRequest> sent(std::string_view path = "/v1/work/items") const {
    return service.requests("GET", path);
  }
  util::Result<net::HttpResponse> get(BackendClient& client) {
    return client.authenticated_request(net::HttpMethod::Get, "/v1/work/items");
  }
};

}  // namespace

TEST_F(BackendClientTest, SendsBearerQueryAndJsonBodyToTheTrimmedBaseUrl) {
  service.respond_always("POST", "/v1/work/entries", FakeResponse::json(201, {{"id", 7}}));
  BackendClient client(service.base_url() + "///", auth);
  EXPECT_EQ(client.base_url(), service.base_url());

  auto answer = client.authenticated_request(net::HttpMethod::Post, "/v1/work/entries",
                                             {{"b", "x y"}, {"a", "1"}}, R"({"z":1,"a":2})");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(answer->status, 201);
  const auto seen = service.requests("POST", "/v1/work/entries");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].raw_query, "b=x+y&a=1");
  EXPECT_EQ(seen[0].body, R"({"z":1,"a":2})");
  EXPECT_EQ(seen[0].header("content-type"), "application/json");
  EXPECT_EQ(bearer(seen[0]), "Bearer a0");
}

TEST_F(BackendClientTest, RefusalsCarryTheStatusTextAndBody) {
  const struct {
    int status;
    std::string body;
    std::string text;
  } cases[] = {
      {403, R"({"error":"no"})", R"(rejected: backend returned 403 Forbidden: {"error":"no"})"},
      {404, "", "rejected: backend returned 404 Not Found"},
      {429, "slow down", "backend returned 429 Too Many Requests: slow down"},
      {500, "", "backend returned 500 Internal Server Error"},
  };
  for (const auto& c : cases) {
    service.respond_once("GET", "/v1/work/items", FakeResponse::text(c.status, c.body));
    auto client = this->client();
    auto answer = get(client);
    ASSERT_FALSE(answer) << c.status;
    EXPECT_EQ(answer.error(), c.text);
  }
  EXPECT_TRUE(service.requests("POST", "/v1/auth/refresh").empty());
}

TEST_F(BackendClientTest, UnusableBaseUrlIsANetworkErrorWithoutSending) {
  for (const char* base : {"", "/", "not a url", "ftp://127.0.0.1"}) {
    BackendClient client(base, auth);
    auto answer = get(client);
    ASSERT_FALSE(answer) << base;
    EXPECT_TRUE(answer.error().starts_with("network error: ")) << answer.error();
  }
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(BackendClientTest, ClientOfAnEarlierIdentitySendsNothing) {
  auto before_choice = client();
  sign_in("a0", "r0", "b2");  // a workspace choice: the epoch rises
  auto before_sign_out = client();
  ASSERT_TRUE(auth->clear(auth->epoch()));

  for (BackendClient* stale : {&before_choice, &before_sign_out}) {
    EXPECT_EQ(stale->access_token().error(), "not logged in");
    EXPECT_EQ(get(*stale).error(), "not logged in");
    EXPECT_EQ(stale->refresh("a0").error(), "not logged in");
  }
  EXPECT_TRUE(service.requests().empty());

  sign_in("a0", "");
  EXPECT_EQ(client().refresh("a0").error(), "not logged in") << "no refresh token to send";
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(BackendClientTest, UnauthorizedRefreshesOnceAndRetriesWithTheNewToken) {
  service.respond_once("GET", "/v1/work/items", FakeResponse::text(401, ""));
  service.respond_once("GET", "/v1/work/items", FakeResponse::json(200, {{"ok", true}}));
  service.respond_once("POST", "/v1/auth/refresh", tokens("a1", "r1"));
  auto client = this->client();

  auto answer = get(client);
  ASSERT_TRUE(answer) << answer.error();
  const auto refreshes = service.requests("POST", "/v1/auth/refresh");
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].body, R"({"refresh_token":"r0"})");
  EXPECT_EQ(refreshes[0].header("authorization"), std::nullopt);
  const auto attempts = sent();
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_EQ(bearer(attempts[0]), "Bearer a0");
  EXPECT_EQ(bearer(attempts[1]), "Bearer a1");
  EXPECT_EQ(stored()->access_token, "a1");
  EXPECT_EQ(stored()->refresh_token, "r1");
  // The new tokens are on disk too.
  auto reloaded = auth::AuthState::load(dir.path() / "session.json", false, service.base_url());
  EXPECT_EQ(reloaded->session()->refresh_token, "r1");
}

TEST_F(BackendClientTest, SecondUnauthorizedEndsWithTheStatusText) {
  service.respond_always("GET", "/v1/work/items", FakeResponse::text(401, "expired"));
  service.respond_once("POST", "/v1/auth/refresh", tokens("a1", "r1"));
  auto client = this->client();
  EXPECT_EQ(get(client).error(), "backend returned 401 Unauthorized: expired");
  EXPECT_EQ(sent().size(), 2u);
  EXPECT_EQ(service.requests("POST", "/v1/auth/refresh").size(), 1u);
}

TEST_F(BackendClientTest, RefreshFailures) {
  struct Case {
    const char* name;
    FakeResponse refresh;
    std::string error_prefix;
    bool signed_out;
  };
  support::FakeService elsewhere;
  const Case cases[] = {
      {"refused", FakeResponse::text(401, "gone"), "session expired, please sign in again", true},
      {"redirected to another host", FakeResponse::redirect(308, elsewhere.base_url() + "/v1/auth/refresh"),
       "network error: refused to follow a redirect to another host", false},
      {"unreachable", FakeResponse::garbage(), "network error: ", false},
      {"server error", FakeResponse::text(503, ""), "backend returned 503 Service Unavailable", false},
      {"undecodable", FakeResponse::json(200, {{"access_token", "a1"}}), "missing field `refresh_token`",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sign_in("a0", "r0");
    service.respond_once("GET", "/v1/work/items", FakeResponse::text(401, ""));
    service.respond_once("POST", "/v1/auth/refresh", c.refresh);
    const auto attempts_before = sent().size();
    auto client = this->client();

    auto answer = get(client);
    ASSERT_FALSE(answer);
    EXPECT_TRUE(answer.error().starts_with(c.error_prefix)) << answer.error();
    EXPECT_EQ(sent().size(), attempts_before + 1) << "no second attempt";
    if (c.signed_out) {
      EXPECT_FALSE(stored());
      EXPECT_NE(auth->epoch(), client.epoch());
    } else {
      EXPECT_EQ(stored()->refresh_token, "r0");
    }
  }
  EXPECT_TRUE(elsewhere.requests().empty()) << "the refresh token stays with the service";
}

TEST_F(BackendClientTest, IdentityChangeDuringRefreshDiscardsTheNewTokens) {
  service.respond_once("GET", "/v1/work/items", FakeResponse::text(401, ""));
  service.respond_with("POST", "/v1/auth/refresh", [this](const RecordedRequest&) {
    sign_in("other", "other-r", "b2");
    return tokens("a1", "r1");
  });
  auto client = this->client();
  EXPECT_EQ(get(client).error(), "session changed");
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(stored()->access_token, "other");
}

// Tokens that another client stored after our request failed are used instead of a refresh.
TEST_F(BackendClientTest, TokensStoredMeanwhileAreRetriedWithoutRefreshing) {
  service.respond_with("GET", "/v1/work/items", [this](const RecordedRequest& request) {
    if (bearer(request) == "Bearer a1") return FakeResponse::json(200, {{"ok", true}});
    EXPECT_TRUE(auth->update_tokens(auth->epoch(), "a1", "r1"));
    return FakeResponse::text(401, "");
  });
  auto client = this->client();
  ASSERT_TRUE(get(client));
  EXPECT_TRUE(service.requests("POST", "/v1/auth/refresh").empty());
}

// A refused refresh token that is no longer the stored one does not sign the user out.
TEST_F(BackendClientTest, RefusedRefreshOfARotatedTokenKeepsTheSession) {
  service.respond_with("GET", "/v1/work/items", [](const RecordedRequest& request) {
    return bearer(request) == "Bearer a9" ? FakeResponse::json(200, {{"ok", true}})
                                          : FakeResponse::text(401, "");
  });
  service.respond_with("POST", "/v1/auth/refresh", [this](const RecordedRequest&) {
    EXPECT_TRUE(auth->update_tokens(auth->epoch(), "a9", "r9"));
    return FakeResponse::text(401, "");
  });
  auto client = this->client();
  auto answer = get(client);
  ASSERT_TRUE(answer) << answer.error();
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->refresh_token, "r9");
}

// The service rotates refresh tokens: a refresh token works once. Clients that meet a 401 at the
// same time must not each spend the same one.
TEST_F(BackendClientTest, ConcurrentRefreshesWithRotatingTokensKeepTheUserSignedIn) {
  sign_in("stale", "r0");
  std::mutex mutex;
  int generation = 0;
  service.respond_with("POST", "/v1/auth/refresh", [&](const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    if (request.json().value("refresh_token", "") != "r" + std::to_string(generation))
      return FakeResponse::text(401, "refresh token already used");
    ++generation;
    auto answer = tokens("a" + std::to_string(generation), "r" + std::to_string(generation));
    answer.delay = 150ms;  // keeps the refresh in flight while the others meet their 401
    return answer;
  });
  service.respond_with("GET", "/v1/work/items", [&](const RecordedRequest& request) {
    std::lock_guard lock(mutex);
    const bool valid = generation > 0 && bearer(request) == "Bearer a" + std::to_string(generation);
    return valid ? FakeResponse::json(200, {{"ok", true}}) : FakeResponse::text(401, "");
  });

  constexpr int kClients = 4;
  std::vector<std::string> errors(kClients);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i) {
    threads.emplace_back([&, i] {
      auto client = this->client();
      auto answer = get(client);
      if (!answer) errors[i] = answer.error();
    });
  }
  for (auto& thread : threads) thread.join();

  for (const auto& error : errors) EXPECT_EQ(error, "");
  EXPECT_EQ(service.requests("POST", "/v1/auth/refresh").size(), 1u);
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->refresh_token, "r1");
}
