#include "server/loopback_server.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <regex>
#include <thread>

#include "server/json_body.h"
#include "server_fixture.h"

namespace {

using server_test::listen_on;
using server_test::port_of;
using server_test::ServerTest;

const std::string kVisit = R"({"url":"https://a.example/x","ts":1700000100,"duration_s":3})";

// Writes `bytes` on a fresh connection, then reads until the server closes or `wait` passes.
std::string raw_exchange(std::uint16_t port, const std::string& bytes,
                         std::chrono::milliseconds wait = std::chrono::seconds(10)) {
  util::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    return "<connect failed>";
  ::send(fd.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
  timeval timeout{static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(wait).count()), 0};
  ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
  std::string reply;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd.get(), buffer, sizeof(buffer), 0)) > 0;) reply.append(buffer, n);
  return reply;
}

TEST(LoopbackServerPorts, TakesTheFirstFreePortOfItsList) {
  auto taken1 = listen_on(0);
  auto taken2 = listen_on(0);
  std::uint16_t free = 0;
  server::BrowserLink link;
  // Another process may take the probed port before the server binds it: then probe again.
  for (int attempt = 0; attempt < 10 && link.port != free; ++attempt) {
    free = server_test::free_port();
    link = server::LoopbackServer::launch({.ports = {port_of(taken1), port_of(taken2), free}});
  }
  EXPECT_EQ(link.port, free);
  EXPECT_TRUE(std::regex_match(link.token, std::regex("[0-9a-f]{32}"))) << link.token;
  httplib::Client client("127.0.0.1", free);
  EXPECT_EQ(client.Get("/whoami")->status, 200);
}

TEST(LoopbackServerPorts, AllPortsTakenGivesATokenButNoPortAndOneWarning) {
  auto taken1 = listen_on(0);
  auto taken2 = listen_on(0);
  testing::internal::CaptureStderr();
  auto link = server::LoopbackServer::launch({.ports = {port_of(taken1), port_of(taken2)}});
  const auto log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(link.port);
  EXPECT_EQ(link.token.size(), 32u);
  EXPECT_EQ(log, "[server] no candidate port free\n");
}

TEST(LoopbackServerPorts, ASecondServerDoesNotShareTheFirstOnesPort) {
  std::uint16_t first_port = 0, second_port = 0;
  server::BrowserLink first, second;
  // Another process may take a probed port before a server binds it: then probe again.
  for (int attempt = 0; attempt < 10 && (first.port != first_port || second.port != second_port); ++attempt) {
    first_port = server_test::free_port();
    second_port = server_test::free_port();
    second = {};
    first = server::LoopbackServer::launch({.ports = {first_port}});
    if (first.port == first_port)
      second = server::LoopbackServer::launch({.ports = {first_port, second_port}});
  }
  ASSERT_EQ(first.port, first_port);
  EXPECT_EQ(second.port, second_port);
}

TEST(LoopbackServerPorts, EachServerHasItsOwnToken) {
  auto a = server::LoopbackServer::launch({.ports = {}});
  auto b = server::LoopbackServer::launch({.ports = {}});
  EXPECT_NE(a.token, b.token);
}

TEST_F(ServerTest, WhoamiNamesTheServerInKeyOrderAndRefusesWebPages) {
  auto reply = client().Get("/whoami");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");
  EXPECT_EQ(reply->body,
            R"({"app":"orvalune","environment":"local","installation_id":"install-1","token":")" +
                link_.token + R"(","version":"1.7.10"})");
  EXPECT_FALSE(reply->has_header("Access-Control-Allow-Origin"));

  auto web = client().Get("/whoami", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(web->status, 403);
  EXPECT_EQ(web->body, "");
  EXPECT_EQ(client().Get("/whoami", {{"Origin", "chrome-extension://abcdef"}})->status, 200);
}

TEST_F(ServerTest, PostChecksRunInOrderBodyThenTokenThenOrigin) {
  use_personal_mode();
  control_->paused = false;
  struct Case {
    const char* name;
    std::string body;
    std::optional<std::string> content_type;
    httplib::Headers headers;
    int status;
  };
  const std::string token = link_.token;
  std::string upper = token;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const Case cases[] = {
      {"no content type, no token", kVisit, std::nullopt, {}, 415},
      {"text/plain", kVisit, "text/plain", {{"x-korvane-token", token}}, 415},
      {"not JSON, no token", "{nope", "application/json", {}, 400},
      {"empty body", "", "application/json", {{"x-korvane-token", token}}, 400},
      {"missing duration_s, no token", R"({"url":"u","ts":1})", "application/json", {}, 422},
      {"wrong type", R"({"url":"u","ts":"1","duration_s":1})", "application/json", {}, 422},
      {"member given twice", R"({"url":"u","url":"v","ts":1,"duration_s":1})", "application/json", {}, 422},
      {"no token, web origin", kVisit, "application/json", {{"Origin", "https://evil.example"}}, 401},
      {"uppercase token", kVisit, "application/json", {{"x-korvane-token", upper}}, 401},
      {"token with a tail", kVisit, "application/json", {{"x-korvane-token", token + "0"}}, 401},
      {"web origin over http",
       kVisit,
       "application/problem+json",
       {{"X-Korvane-Token", token}, {"Origin", "http://127.0.0.1:8000"}},
       403},
      {"extension origin, mixed-case header",
       kVisit,
       "application/json; charset=utf-8",
       {{"X-KorVane-TOKEN", token}, {"Origin", "chrome-extension://abcdef"}},
       200},
      {"array form, Origin null",
       R"(["https://a.example/y",null,1700000100,null,1])",
       "application/json",
       {{"x-korvane-token", token}, {"Origin", "null"}},
       200},
  };
  for (const auto& c : cases) {
    httplib::Request request;
    request.method = "POST";
    request.path = "/ingest";
    request.headers = c.headers;
    request.body = c.body;
    if (c.content_type) request.set_header("Content-Type", *c.content_type);
    auto reply = client().send(request);
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->status, c.status) << c.name << ": " << reply->body;
  }
  EXPECT_EQ(stored_visits().size(), 2u);
}

TEST_F(ServerTest, OnlyTheWholeTokenOpensEitherPostRoute) {
  use_personal_mode();
  control_->paused = false;
  const std::string token = link_.token;
  const std::vector<std::pair<std::string, std::string>> routes{{"/ingest", kVisit},
                                                                {"/report-error", R"({"message":"boom"})"}};
  for (const auto& [path, body] : routes) {
    for (const std::string& given : {std::string(), token.substr(0, 1), token.substr(0, token.size() / 2),
                                     token.substr(0, token.size() - 1), token.substr(1)}) {
      auto reply = client().Post(path, {{"x-korvane-token", given}}, body, "application/json");
      ASSERT_TRUE(reply);
      EXPECT_EQ(reply->status, 401) << path << " with \"" << given << "\"";
    }
    EXPECT_EQ(client().Post(path, {{"x-korvane-token", token}}, body, "application/json")->status, 200)
        << path;
  }
  EXPECT_EQ(stored_visits().size(), 1u);
  EXPECT_EQ(reported().size(), 1u);
}

TEST_F(ServerTest, RefusalTextsNameTheProblem) {
  httplib::Headers none;
  auto wrong_type = client().Post("/report-error", none, "{}", "text/plain");
  EXPECT_EQ(wrong_type->body, "Expected request with `Content-Type: application/json`");
  auto not_json = client().Post("/report-error", none, "[1,", "application/json");
  EXPECT_TRUE(not_json->body.starts_with("Failed to parse the request body as JSON: ")) << not_json->body;
  auto missing = client().Post("/report-error", none, R"({"stack":"s"})", "application/json");
  EXPECT_EQ(missing->status, 422);
  EXPECT_TRUE(
      missing->body.starts_with("Failed to deserialize the JSON body into the target type: missing field "
                                "`message`"))
      << missing->body;
}

TEST_F(ServerTest, RebindingHostIsRefusedOnEveryRoute) {
  const std::string port = std::to_string(*link_.port);
  for (const std::string& host : std::vector<std::string>{"evil.example:" + port, "127.0.0.1", "127.0.0.1:1",
                                                          "localhost.evil:" + port}) {
    EXPECT_EQ(client().Get("/whoami", {{"Host", host}})->status, 403) << host;
    EXPECT_EQ(
        client()
            .Post("/ingest", {{"Host", host}, {"x-korvane-token", link_.token}}, kVisit, "application/json")
            ->status,
        403)
        << host;
    EXPECT_EQ(client().Get("/elsewhere", {{"Host", host}})->status, 403) << host;
  }
  for (const std::string& host : std::vector<std::string>{"localhost:" + port, "[::1]:" + port})
    EXPECT_EQ(client().Get("/whoami", {{"Host", host}})->status, 200) << host;
  const std::string two_hosts = "GET /whoami HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                                "\r\nHost: evil.example:" + port + "\r\nConnection: close\r\n\r\n";
  EXPECT_TRUE(raw_exchange(*link_.port, two_hosts).starts_with("HTTP/1.1 403"));
}

TEST_F(ServerTest, OtherMethodsAndPathsGetTheOrdinaryAnswers) {
  auto get_ingest = client().Get("/ingest");
  EXPECT_EQ(get_ingest->status, 405);
  EXPECT_EQ(get_ingest->get_header_value("Allow"), "POST");
  EXPECT_EQ(client().Post("/whoami", "{}", "application/json")->status, 405);
  EXPECT_EQ(client().Options("/ingest")->status, 405);  // no preflight answer
  EXPECT_EQ(client().Get("/")->status, 404);
  EXPECT_EQ(client().Post("/ingest/", "{}", "application/json")->status, 404);
}

TEST_F(ServerTest, BodiesOverTheLimitAreRefusedAndTheServerGoesOn) {
  const std::string port = std::to_string(*link_.port);
  const std::string big(server::kMaxBodyBytes + 1, ' ');
  auto declared = client().Post("/ingest", big, "application/json");
  ASSERT_TRUE(declared);
  EXPECT_EQ(declared->status, 413);
  EXPECT_EQ(declared->body, "Failed to buffer the request body: length limit exceeded");
  // Exactly at the limit the body is read (and here is not JSON).
  EXPECT_EQ(client().Post("/ingest", std::string(server::kMaxBodyBytes, ' '), "application/json")->status,
            400);

  std::string chunked = "POST /report-error HTTP/1.1\r\nHost: 127.0.0.1:" + port +
                        "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  for (int i = 0; i < 33; ++i) chunked += "10000\r\n" + std::string(0x10000, ' ') + "\r\n";
  chunked += "0\r\n\r\n";
  EXPECT_TRUE(raw_exchange(*link_.port, chunked).starts_with("HTTP/1.1 413")) << "chunked";

  // A chunked body where the server does not read one is refused at once.
  const std::string elsewhere =
      "POST /elsewhere HTTP/1.1\r\nHost: 127.0.0.1:" + port +
      "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n1\r\na\r\n0\r\n\r\n";
  EXPECT_TRUE(raw_exchange(*link_.port, elsewhere).starts_with("HTTP/1.1 411"));
  EXPECT_EQ(client().Get("/whoami")->status, 200);
}

TEST_F(ServerTest, StalledAndBrokenBodiesDoNotHoldUpOtherClients) {
  const std::string head = "POST /ingest HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(*link_.port) +
                           "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"url\":";
  // Several connections that promise a body and never send it.
  std::vector<std::thread> stalled;
  for (int i = 0; i < 6; ++i)
    stalled.emplace_back([&] { raw_exchange(*link_.port, head, std::chrono::seconds(6)); });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Answered once the server's read timeout has cut the stalled ones off, well within the
  // client's own timeout.
  auto reply = client().Get("/whoami");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  for (auto& thread : stalled) thread.join();
  EXPECT_EQ(client().Get("/whoami")->status, 200);
}

}  // namespace
