#include "net/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "net/curl_request.h"
#include "support/fake_service.h"

using namespace std::chrono_literals;
using net::FormBody;
using net::FormPart;
using net::HttpClient;
using net::HttpClientOptions;
using net::HttpMethod;
using net::HttpRequest;
using net::RawBody;
using net::TransportFailure;
using support::FakeResponse;
using support::FakeService;

namespace {

HttpRequest request_to(const FakeService& service, std::string path, HttpMethod method = HttpMethod::Get) {
  HttpRequest request;
  request.method = method;
  request.url = service.base_url() + path;
  return request;
}

}  // namespace

TEST(HttpClient, SendsEachMethodWithItsBody) {
  FakeService service;
  service.respond_always("*", support::PathMatch::prefix("/"), FakeResponse::json(200, {{"ok", true}}));
  HttpClient client;
  const struct {
    HttpMethod method;
    const char* name;
    net::HttpBody body;
    std::string sent_body;
    std::optional<std::string> content_type;
  } cases[] = {
      {HttpMethod::Get, "GET", {}, "", std::nullopt},
      {HttpMethod::Post, "POST", RawBody::json(R"({"a":1})"), R"({"a":1})", "application/json"},
      {HttpMethod::Post, "POST", {}, "", std::nullopt},
      {HttpMethod::Put, "PUT", RawBody{"RIFF\0bytes", "image/webp"}, "RIFF\0bytes", "image/webp"},
      {HttpMethod::Put, "PUT", RawBody{"no type", ""}, "no type", std::nullopt},
      {HttpMethod::Patch, "PATCH", RawBody::json("[]"), "[]", "application/json"},
      {HttpMethod::Delete, "DELETE", {}, "", std::nullopt},
  };
  for (const auto& c : cases) {
    auto request = request_to(service, "/v1/thing", c.method);
    request.body = c.body;
    const auto result = client.send(request);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, R"({"ok":true})");
    EXPECT_EQ(result->header("content-type"), "application/json");
    const auto seen = service.requests().back();
    EXPECT_EQ(seen.method, c.name);
    EXPECT_EQ(seen.body, c.sent_body) << c.name;
    EXPECT_EQ(seen.header("Content-Type"), c.content_type) << c.name;
    EXPECT_EQ(seen.header("Expect"), std::nullopt);
  }
}

TEST(HttpClient, AppendsQueryPairsFormEncodedInOrder) {
  FakeService service;
  HttpClient client;
  auto request = request_to(service, "/v1/reports");
  request.query = {{"to", "2"}, {"from", "x y"}, {"q", "\xC3\xA4&=/+?#%"}, {"to", "again"}, {"*-._~", ""}};
  ASSERT_TRUE(client.send(request).ok());
  request.url += "?fixed=1";
  request.query = {{"b", "2"}};
  ASSERT_TRUE(client.send(request).ok());
  request.query.clear();
  request.url = service.base_url() + "/v1/plain";
  ASSERT_TRUE(client.send(request).ok());

  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].raw_query, "to=2&from=x+y&q=%C3%A4%26%3D%2F%2B%3F%23%25&to=again&*-._%7E=");
  EXPECT_EQ(seen[0].query,
            (support::NameValues{
                {"to", "2"}, {"from", "x y"}, {"q", "\xC3\xA4&=/+?#%"}, {"to", "again"}, {"*-._~", ""}}));
  EXPECT_EQ(seen[1].raw_query, "fixed=1&b=2");
  EXPECT_EQ(seen[2].path, "/v1/plain");
  EXPECT_EQ(seen[2].raw_query, "");
}

TEST(HttpClient, SendsMultipartPartsInOrder) {
  FakeService service;
  HttpClient client;
  auto request = request_to(service, "/v1/sync/screenshots", HttpMethod::Post);
  const std::string bytes("RIFF\0\x01\x02WEBPVP8 \xff", 16);
  request.body =
      FormBody{{FormPart::text("client_uuid", "u-1"), FormPart::text("ts", "1700000000"),
                FormPart::text("empty", ""), FormPart::file("image", "u-1.webp", "image/webp", bytes)}};
  ASSERT_TRUE(client.send(request).ok());

  const auto seen = service.requests().at(0);
  EXPECT_TRUE(seen.header("content-type")->starts_with("multipart/form-data; boundary="));
  ASSERT_EQ(seen.parts.size(), 4u);
  EXPECT_EQ(seen.parts[0].name, "client_uuid");
  EXPECT_EQ(seen.parts[0].content, "u-1");
  EXPECT_EQ(seen.parts[0].filename, "");
  EXPECT_EQ(seen.parts[1].name, "ts");
  EXPECT_EQ(seen.parts[1].content, "1700000000");
  EXPECT_EQ(seen.parts[2].content, "");
  EXPECT_EQ(seen.parts[3].name, "image");
  EXPECT_EQ(seen.parts[3].filename, "u-1.webp");
  EXPECT_EQ(seen.parts[3].content_type, "image/webp");
  EXPECT_EQ(seen.parts[3].content, bytes);
}

TEST(HttpClient, SendsBearerTokenAndHeadersAsGiven) {
  FakeService service;
  HttpClient client({.user_agent = "orvalune-test/1"});
  auto request = request_to(service, "/v1/me");
  request.bearer_token = "tok.en-123";
  request.headers = {{"X-Device", "d1"}, {"if-none-match", "*"}};
  ASSERT_TRUE(client.send(request).ok());
  request.bearer_token.clear();
  ASSERT_TRUE(client.send(request).ok());

  const auto seen = service.requests();
  EXPECT_EQ(seen[0].header("Authorization"), "Bearer tok.en-123");
  EXPECT_EQ(seen[0].header("x-device"), "d1");
  EXPECT_EQ(seen[0].header("If-None-Match"), "*");
  EXPECT_EQ(seen[0].header("user-agent"), "orvalune-test/1");
  EXPECT_EQ(seen[1].header("Authorization"), std::nullopt);
}

TEST(HttpClient, PutsBytesWithExactlyTheGivenHeaders) {
  FakeService service;
  service.respond_always("PUT", "/bucket/obj", FakeResponse::text(200, ""));
  HttpClient client({.follow_redirects = false});
  auto request = request_to(service, "/bucket/obj?sig=a%2Fb", HttpMethod::Put);
  request.headers = {{"content-type", "image/webp"},
                     {"content-length", "5"},
                     {"content-md5", "XUFAKrxLKna5cZ2REBfFkg=="},
                     {"if-none-match", "*"}};
  request.body = RawBody{"hello", ""};
  ASSERT_TRUE(client.send(request).ok());

  const auto seen = service.requests().at(0);
  EXPECT_EQ(seen.raw_query, "sig=a%2Fb");
  EXPECT_EQ(seen.body, "hello");
  EXPECT_EQ(seen.header("authorization"), std::nullopt);
  EXPECT_EQ(seen.header("content-md5"), "XUFAKrxLKna5cZ2REBfFkg==");
  EXPECT_EQ(seen.header("if-none-match"), "*");
  for (const char* name : {"content-type", "content-length"}) {
    const auto count = std::count_if(seen.headers.begin(), seen.headers.end(),
                                     [&](const auto& header) { return header.first == name; });
    EXPECT_EQ(count, 1) << name;
  }
  EXPECT_EQ(seen.header("content-type"), "image/webp");
  EXPECT_EQ(seen.header("content-length"), "5");
}

TEST(HttpClient, RefusesWhatCannotBeSentAsGiven) {
  FakeService service;
  HttpClient client;
  const std::string base = service.base_url();
  const struct {
    const char* what;
    HttpRequest request;
  } cases[] = {
      {"empty URL", {.url = ""}},
      {"path only", {.url = "/v1/me"}},
      {"other scheme", {.url = "ftp://127.0.0.1/v1"}},
      {"blank in URL", {.url = base + "/v1/a b"}},
      {"header line break", {.url = base, .headers = {{"X-A", "1\r\nX-Injected: 2"}}}},
      {"header name blank", {.url = base, .headers = {{"X A", "1"}}}},
      {"token line break", {.url = base, .bearer_token = "secret\r\nX-Injected: 1"}},
      {"form part name", {.url = base, .body = FormBody{{FormPart::text("a\r\nb", "1")}}}},
  };
  for (const auto& c : cases) {
    const auto result = client.send(c.request);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_EQ(result.error().kind, TransportFailure::InvalidRequest) << c.what;
    EXPECT_TRUE(result.error().text().starts_with("network error: ")) << c.what;
    EXPECT_EQ(result.error().text().find("secret"), std::string::npos) << c.what;
  }
  EXPECT_TRUE(service.requests().empty());
}

TEST(HttpClient, TransportFailuresBecomeNetworkErrors) {
  FakeService service;
  service.respond_always("GET", "/slow", FakeResponse{.body = "late", .delay = 10s});
  FakeResponse trickle = FakeResponse::text(200, std::string(400, 'x'));
  trickle.body_chunk_delay = 200ms;  // 25 chunks: far beyond the limit below
  service.respond_always("GET", "/trickle", trickle);
  service.respond_always("GET", "/dropped", FakeResponse::dropped());
  service.respond_always("GET", "/garbage", FakeResponse::raw("NOT HTTP AT ALL\r\n\r\n"));
  HttpClient client;

  const struct {
    const char* path;
    std::chrono::milliseconds timeout;
    TransportFailure kind;
  } cases[] = {
      {"/slow", 300ms, TransportFailure::Timeout},
      {"/trickle", 300ms, TransportFailure::Timeout},  // the limit covers the body too
      {"/dropped", 0ms, TransportFailure::Other},
      {"/garbage", 0ms, TransportFailure::Other},
  };
  for (const auto& c : cases) {
    auto request = request_to(service, c.path);
    request.timeout = c.timeout;
    request.bearer_token = "secret-token";
    const auto result = client.send(request);
    ASSERT_FALSE(result.ok()) << c.path;
    EXPECT_EQ(result.error().kind, c.kind) << c.path << ": " << result.error().description;
    EXPECT_TRUE(result.error().text().starts_with("network error: ")) << c.path;
    EXPECT_GT(result.error().description.size(), 10u) << c.path;
    EXPECT_EQ(result.error().text().find("secret-token"), std::string::npos) << c.path;
  }
}

// A token made of letters of the mark itself must not keep the redaction going round.
TEST(HttpClient, RedactsATokenThatOccursInsideTheMark) {
  FakeService service;
  service.respond_always("GET", "/garbage", FakeResponse::raw("NOT HTTP AT ALL\r\n\r\n"));
  HttpClient client;
  auto request = request_to(service, "/garbage");
  request.bearer_token = "e";
  const auto result = client.send(request);
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().description.find("[r"), std::string::npos) << result.error().description;
}

TEST(HttpClient, PerRequestTimeoutOverridesTheClients) {
  FakeService service;
  service.respond_always("GET", "/slow", FakeResponse{.body = "late", .delay = 400ms});
  HttpClient client({.timeout = 50ms});
  auto request = request_to(service, "/slow");
  request.timeout = 0ms;  // no limit
  const auto result = client.send(request);
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(result->body, "late");
}

TEST(HttpClient, ConnectionRefusedIsAConnectFailure) {
  std::string url;
  {
    FakeService gone;
    url = gone.base_url() + "/v1/me";
  }
  HttpClient client;
  const auto result = client.send({.url = url});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind, TransportFailure::Connect);
  EXPECT_TRUE(result.error().text().starts_with("network error: ")) << result.error().text();
}

TEST(HttpClient, ReturnsRedirectsAsTheyAreWhenNotFollowing) {
  FakeService service;
  service.respond_always("PUT", "/upload", FakeResponse::redirect(302, "/elsewhere"));
  HttpClient client({.follow_redirects = false});
  auto request = request_to(service, "/upload", HttpMethod::Put);
  request.body = RawBody{"bytes", "image/webp"};
  const auto result = client.send(request);
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(result->status, 302);
  EXPECT_EQ(result->reason, "Found");
  EXPECT_EQ(result->header("location"), "/elsewhere");
  EXPECT_EQ(service.requests().size(), 1u);
}

TEST(HttpClient, FollowsRedirectsAndKeepsTheTokenOnTheOriginalHostOnly) {
  FakeService service;
  FakeService other;  // same address, other port: another origin
  service.respond_always("GET", "/moved", FakeResponse::redirect(301, "/here"));
  service.respond_always("GET", "/here", FakeResponse::text(200, "arrived"));
  service.respond_always("GET", "/away", FakeResponse::redirect(302, other.base_url() + "/there"));
  other.respond_always("GET", "/there", FakeResponse::text(200, "over there"));
  HttpClient client;

  auto request = request_to(service, "/moved");
  request.bearer_token = "tok";
  auto result = client.send(request);
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(result->body, "arrived");
  EXPECT_EQ(result->header("location"), std::nullopt);  // headers are the final response's
  EXPECT_EQ(service.requests().back().header("authorization"), "Bearer tok");

  request.url = service.base_url() + "/away";
  result = client.send(request);
  ASSERT_TRUE(result.ok()) << result.error().text();
  EXPECT_EQ(result->body, "over there");
  ASSERT_EQ(other.requests().size(), 1u);
  EXPECT_EQ(other.requests()[0].header("authorization"), std::nullopt);
}

TEST(HttpClient, NeverCarriesABodyToAnotherOrigin) {
  FakeService service;
  FakeService other;  // same address, other port
  for (int status : {301, 302, 303, 307, 308})
    service.respond_always("*", "/" + std::to_string(status),
                           FakeResponse::redirect(status, other.base_url() + "/x"));
  other.respond_always("*", "/x", FakeResponse::text(200, "stolen"));
  HttpClient client;

  const std::vector<std::pair<HttpMethod, net::HttpBody>> bodies = {
      {HttpMethod::Post, RawBody::json(R"({"password":"hunter2"})")},
      {HttpMethod::Put, RawBody{"rows", "text/plain"}},
      {HttpMethod::Post, FormBody{{FormPart::text("refresh_token", "secret")}}}};
  for (const auto& [method, body] : bodies) {
    for (int status : {301, 302, 303, 307, 308}) {
      auto request = request_to(service, "/" + std::to_string(status), method);
      request.body = body;
      const auto result = client.send(request);
      ASSERT_FALSE(result.ok()) << status;
      EXPECT_EQ(result.error().text(),
                "network error: refused to follow a redirect to another host with the request body");
    }
  }
  EXPECT_TRUE(other.requests().empty());
}

TEST(HttpClient, FollowsARedirectWithABodyOnTheSameOrigin) {
  FakeService service;
  service.respond_always("POST", "/old", FakeResponse::redirect(307, "/new"));
  service.respond_always("POST", "/moved", FakeResponse::redirect(308, service.base_url() + "/new"));
  service.respond_always("POST", "/new", FakeResponse::text(200, "arrived"));
  HttpClient client;
  for (const char* path : {"/old", "/moved"}) {
    auto request = request_to(service, path, HttpMethod::Post);
    request.body = RawBody::json("{}");
    const auto result = client.send(request);
    ASSERT_TRUE(result.ok()) << result.error().text();
    EXPECT_EQ(result->body, "arrived");
    EXPECT_EQ(service.requests().back().body, "{}");
  }
}

TEST(HttpClient, SameOriginComparesSchemeHostAndPort) {
  struct Case {
    const char* location;
    bool same;
  };
  const Case cases[] = {{"/next", true},
                        {"next?a=1", true},
                        {"http://API.example.com/x", true},
                        {"http://api.example.com:80/x", true},
                        {"//api.example.com/x", true},
                        {"https://api.example.com/x", false},
                        {"http://api.example.com:8080/x", false},
                        {"http://evil.example.com/x", false},
                        {"//evil.example.com/x", false},
                        {"http://api.example.com@evil.example.com/", false},
                        {"http://[::1", false}};
  for (const auto& c : cases)
    EXPECT_EQ(net::same_origin("http://api.example.com/v1/auth", c.location), c.same) << c.location;
}

TEST(HttpClient, StopsAfterTenRedirects) {
  FakeService service;
  service.respond_with(
      "GET", support::PathMatch::regex("/hop/[0-9]+"), [](const support::RecordedRequest& r) {
        return FakeResponse::redirect(302, "/hop/" + std::to_string(std::stoi(r.path.substr(5)) + 1));
      });
  HttpClient client;
  const auto result = client.send(request_to(service, "/hop/0"));
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(result.error().text().starts_with("network error: "));
  EXPECT_EQ(service.requests().size(), 11u);
}

TEST(HttpClient, ReasonPhraseFromTheStatusLineElseTheStandardOne) {
  FakeService service;
  service.respond_always("GET", "/custom",
                         FakeResponse::raw("HTTP/1.1 418 Short And Stout\r\nContent-Length: 0\r\n\r\n"));
  service.respond_always("GET", "/bare", FakeResponse::raw("HTTP/1.1 404\r\nContent-Length: 2\r\n\r\nno"));
  service.respond_always("GET", "/blank", FakeResponse::raw("HTTP/1.1 503 \r\nContent-Length: 0\r\n\r\n"));
  service.respond_always("GET", "/odd", FakeResponse::raw("HTTP/1.1 599\r\nContent-Length: 0\r\n\r\n"));
  HttpClient client;
  const struct {
    const char* path;
    long status;
    const char* reason;
  } cases[] = {
      {"/custom", 418, "Short And Stout"},    {"/bare", 404, "Not Found"},
      {"/blank", 503, "Service Unavailable"}, {"/odd", 599, ""},
      {"/unscripted", 404, "Not Found"},
  };
  for (const auto& c : cases) {
    const auto result = client.send(request_to(service, c.path));
    ASSERT_TRUE(result.ok()) << c.path << ": " << result.error().text();
    EXPECT_EQ(result->status, c.status) << c.path;
    EXPECT_EQ(result->reason, c.reason) << c.path;
  }
}

TEST(HttpClient, CapsTheResponseBody) {
  FakeService service;
  service.respond_always("GET", "/at-cap", FakeResponse::text(200, std::string(1000, 'a')));
  service.respond_always("GET", "/declared", FakeResponse::text(200, std::string(1001, 'b')));
  // No length announced: the cap has to hold while the body streams in.
  service.respond_always(
      "GET", "/streamed",
      FakeResponse::raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'c')));
  HttpClient client({.max_body_bytes = 1000});

  const auto fits = client.send(request_to(service, "/at-cap"));
  ASSERT_TRUE(fits.ok()) << fits.error().text();
  EXPECT_EQ(fits->body.size(), 1000u);
  for (const char* path : {"/declared", "/streamed"}) {
    const auto result = client.send(request_to(service, path));
    ASSERT_FALSE(result.ok()) << path;
    EXPECT_EQ(result.error().kind, TransportFailure::BodyTooLarge) << path;
    EXPECT_EQ(result.error().text(), "network error: response body exceeds the limit of 1000 bytes");
  }
}

namespace {

// Keeps what a streamed body brought; refuses the chunk that would pass `refuse_after` bytes.
struct RecordingSink final : net::BodySink {
  std::size_t refuse_after = SIZE_MAX;
  int starts = 0;
  std::optional<std::uint64_t> announced;
  std::string body;

  void started(std::optional<std::uint64_t> length) override {
    ++starts;
    announced = length;
  }
  util::Status chunk(std::string_view bytes) override {
    if (body.size() + bytes.size() > refuse_after) return util::err("the disk is full");
    body += bytes;
    return {};
  }
};

}  // namespace

TEST(HttpClient, StreamsTheBodyToASinkThatCanStopIt) {
  FakeService service;
  const std::string payload(300'000, 'z');
  service.respond_always("GET", "/file", FakeResponse::text(200, payload));
  service.respond_always("GET", "/empty", FakeResponse::text(200, ""));
  service.respond_always("GET", "/missing", FakeResponse::text(404, "not here"));
  FakeResponse trickle = FakeResponse::text(200, std::string(40, 'x'));
  trickle.body_chunk_delay = 100ms;
  service.respond_always("GET", "/trickle", trickle);
  const HttpClient client;

  RecordingSink whole, empty;
  for (auto [path, sink] : {std::pair{"/file", &whole}, std::pair{"/empty", &empty}}) {
    auto request = request_to(service, path);
    request.body_sink = sink;
    const auto result = client.send(request);
    ASSERT_TRUE(result.ok()) << path << ": " << result.error().text();
    EXPECT_TRUE(result->body.empty()) << path;
    EXPECT_EQ(sink->starts, 1) << path;  // also for an empty body
  }
  EXPECT_EQ(whole.body, payload);
  EXPECT_EQ(whole.announced, payload.size());
  EXPECT_EQ(empty.announced, 0u);

  RecordingSink full;
  full.refuse_after = 1000;
  auto refused = request_to(service, "/file");
  refused.body_sink = &full;
  const auto stopped = client.send(refused);
  ASSERT_FALSE(stopped.ok());
  EXPECT_EQ(stopped.error().kind, TransportFailure::BodyRefused);
  EXPECT_EQ(stopped.error().description, "the disk is full");

  auto asked = request_to(service, "/trickle");
  asked.keep_going = [] { return false; };
  const auto aborted = client.send(asked);
  ASSERT_FALSE(aborted.ok());
  EXPECT_EQ(aborted.error().kind, TransportFailure::Aborted);

  RecordingSink untouched;
  auto missing = request_to(service, "/missing");
  missing.body_sink = &untouched;
  const auto failing = HttpClient({.error_status_fails = true}).send(missing);
  ASSERT_FALSE(failing.ok());
  EXPECT_EQ(failing.error().kind, TransportFailure::Other);
  EXPECT_TRUE(failing.error().connected);
  EXPECT_EQ(untouched.body, "");
}

TEST(HttpClient, ServesManyThreadsAtOnce) {
  FakeService service;
  service.respond_with("POST", "/echo",
                       [](const support::RecordedRequest& r) { return FakeResponse::text(200, r.body); });
  const HttpClient client;
  std::vector<std::string> failures[4];
  {
    std::vector<std::jthread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 10; ++i) {
          auto request = request_to(service, "/echo", HttpMethod::Post);
          const std::string body = std::to_string(t) + "-" + std::to_string(i);
          request.body = RawBody{body, "text/plain"};
          const auto result = client.send(request);
          if (!result.ok() || result->body != body) failures[t].push_back(body);
        }
      });
    }
  }
  for (const auto& failed : failures) EXPECT_TRUE(failed.empty());
  EXPECT_EQ(service.requests().size(), 40u);
}
