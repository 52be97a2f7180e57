// Connections of the loopback server: kept connections, slow and idle clients, bursts.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <set>
#include <thread>

#include "server/http_request.h"
#include "server_fixture.h"

namespace {

using server_test::kAfterChange;
using server_test::ServerTest;
using Clock = std::chrono::steady_clock;

std::string visit_body(const std::string& url) {
  return R"({"url":")" + url + R"(","ts":)" + std::to_string(kAfterChange) + R"(,"duration_s":1})";
}

// A raw client connection, for what an HTTP client library would not send.
class RawConnection {
 public:
  explicit RawConnection(std::uint16_t port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  }

  bool connected() const { return connected_; }
  bool send(const std::string& bytes) {
    return ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  // Waits up to `wait` for bytes; what came (empty when nothing did), "<closed>" at the end of the stream.
  std::string receive(std::chrono::milliseconds wait) {
    pollfd entry{fd_.get(), POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(wait.count())) <= 0) return "";
    char buffer[8192];
    const auto n = ::recv(fd_.get(), buffer, sizeof(buffer), 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "<closed>";
  }
  // Reads until `count` answers without bodies (statuses only) have come, or 10 s pass.
  std::vector<std::string> status_lines(std::size_t count) {
    std::string text;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::vector<std::string> lines;
    while (lines.size() < count && Clock::now() < deadline) {
      for (auto end = text.find("\r\n\r\n"); end != std::string::npos; end = text.find("\r\n\r\n")) {
        lines.push_back(text.substr(0, text.find("\r\n")));
        text.erase(0, end + 4);
      }
      if (lines.size() < count) text += receive(std::chrono::milliseconds(500));
    }
    return lines;
  }

 private:
  util::UniqueFd fd_;
  bool connected_ = false;
};

class ConnectionsTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    use_personal_mode();
    control_->paused = false;
  }

  std::string ingest_request(const std::string& url, const std::string& more_headers = "") const {
    const auto body = visit_body(url);
    return "POST /ingest HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(*link_.port) +
           "\r\nx-korvane-token: " + link_.token +
           "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" +
           more_headers + "\r\n" + body;
  }
};

TEST_F(ConnectionsTest, OneConnectionCarriesManyRequestsAlsoPipelined) {
  RawConnection connection(*link_.port);
  ASSERT_TRUE(connection.connected());
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(connection.send(ingest_request("https://a.example/" + std::to_string(i))));
    EXPECT_EQ(connection.status_lines(1), std::vector<std::string>{"HTTP/1.1 200 OK"}) << i;
  }
  std::string three;
  for (int i = 0; i < 3; ++i) three += ingest_request("https://b.example/" + std::to_string(i));
  ASSERT_TRUE(connection.send(three));
  EXPECT_EQ(connection.status_lines(3), std::vector<std::string>(3, "HTTP/1.1 200 OK"));
  EXPECT_EQ(stored_visits().size(), 23u);
}

TEST_F(ConnectionsTest, ARequestHeadMustBeCompleteWithinItsDeadline) {
  start(server_test::free_ports(), {},
        {.idle_time = std::chrono::seconds(30), .head_time = std::chrono::seconds(1)});
  RawConnection slow(*link_.port);
  ASSERT_TRUE(slow.connected());
  const auto start = Clock::now();
  std::string reply;
  // One header line every 200 ms would go on for 15 s; the server ends it after about 1 s.
  slow.send("POST /ingest HTTP/1.1\r\n");
  for (int i = 0; i < 75 && reply.empty(); ++i) {
    slow.send("X-Slow-" + std::to_string(i) + ": y\r\n");
    reply = slow.receive(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 408")) << reply;
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

TEST_F(ConnectionsTest, HeadsOverTheCapsAreRefused) {
  const std::string start_line =
      "GET /whoami HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(*link_.port) + "\r\n";
  std::string many = start_line;
  for (int i = 0; i < 10'000; ++i) many += "A" + std::to_string(i) + ": x\r\n";
  std::string counted = start_line;
  for (std::size_t i = 0; i < server::kMaxHeaderCount; ++i) counted += "B" + std::to_string(i) + ": x\r\n";
  const std::pair<const char*, std::string> cases[] = {
      {"10,000 header lines", many + "\r\n"},
      {"one header too many", counted + "\r\n"},
      {"one long header", start_line + "Long: " + std::string(server::kMaxHeadBytes, 'x') + "\r\n\r\n"},
  };
  for (const auto& [name, request] : cases) {
    RawConnection connection(*link_.port);
    connection.send(request);
    EXPECT_EQ(connection.status_lines(1),
              std::vector<std::string>{"HTTP/1.1 431 Request Header Fields Too Large"})
        << name;
  }
  EXPECT_EQ(client().Get("/whoami")->status, 200);
}

TEST_F(ConnectionsTest, SlowAndIdleClientsNeverStarveARealRequest) {
  // Waits long enough that only making room for a newcomer can serve it in time.
  start(server_test::free_ports(), {},
        {.idle_time = std::chrono::seconds(60), .head_time = std::chrono::seconds(60)});
  use_personal_mode();
  const std::string partial =
      "POST /ingest HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(*link_.port) + "\r\n";
  std::vector<std::unique_ptr<RawConnection>> attackers;
  for (int i = 0; i < 200; ++i) {
    attackers.push_back(std::make_unique<RawConnection>(*link_.port));
    if (i % 2 == 1) attackers.back()->send(partial);  // every other one sends half a head
  }
  const auto start = Clock::now();
  EXPECT_EQ(post("/ingest", visit_body("https://real.example/")), 200);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(stored_visits().size(), 1u);
}

TEST_F(ConnectionsTest, ABurstOfKeptConnectionsIsServedWithoutRefusals) {
  constexpr int kClients = 64;
  constexpr int kVisitsEach = 20;
  std::latch ready(kClients);
  std::atomic<int> written{0};
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c) {
    clients.emplace_back([&, c] {
      auto http = client();
      http.set_keep_alive(true);
      ready.arrive_and_wait();  // all connect at once
      for (int i = 0; i < kVisitsEach; ++i) {
        auto reply =
            http.Post("/ingest", {{"x-korvane-token", link_.token}},
                      visit_body("https://burst.example/" + std::to_string(c) + "/" + std::to_string(i)),
                      "application/json");
        if (reply && reply->status == 200) ++written;
      }
    });
  }
  for (auto& thread : clients) thread.join();
  EXPECT_EQ(written, kClients * kVisitsEach);
  std::set<std::string> urls;
  for (const auto& row : stored_visits()) urls.insert(row.url);
  EXPECT_EQ(urls.size(), static_cast<std::size_t>(kClients * kVisitsEach));
}

}  // namespace
