#pragma once
// A loopback server on a free ephemeral port over a real capture store in a temporary profile,
// with a fake clock and a recorder in place of error reporting. Requests go over real sockets.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/loopback_server.h"
#include "support/temp_dir.h"
#include "trackers/key_count_gate.h"
#include "util/unique_fd.h"

namespace server_test {

inline constexpr const char* kBackend = "https://api.example.test";
inline constexpr const char* kUser = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
inline constexpr const char* kTeam = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
inline constexpr const char* kFamily = "11111111-2222-4333-8444-555555555555";
inline constexpr std::int64_t kAfterChange = 1'700'000'100;  // after the fixture's identity change

// A TCP listener on 127.0.0.1; port 0 takes an ephemeral one.
inline util::UniqueFd listen_on(std::uint16_t port) {
  util::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd.get(), 4) != 0)
    return util::UniqueFd();
  return fd;
}

inline std::uint16_t port_of(const util::UniqueFd& fd) {
  sockaddr_in address{};
  socklen_t length = sizeof(address);
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A port that was free a moment ago; another process may take it before the server binds it.
inline std::uint16_t free_port() {
  return port_of(listen_on(0));
}

// Ports that were free a moment ago: the server takes the first one still free, so one taken
// meanwhile by another process leaves it the next.
inline std::vector<std::uint16_t> free_ports(std::size_t count = 8) {
  std::vector<std::uint16_t> ports;
  while (ports.size() < count) ports.push_back(free_port());
  return ports;
}

struct Reported {
  std::string source;
  obs::Extras extras;
  std::string message;
};

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start(free_ports()); }
  void TearDown() override { link_ = {}; }  // stops the server before what its routes use goes

  void start(std::vector<std::uint16_t> ports, storage::CaptureStoreOptions store_options = {},
             server::ConnectionLimits limits = {}) {
    link_ = {};
    store_options.clock = &clock_;
    store_ = std::make_shared<storage::CaptureStore>(dir_.path(), auth_, std::move(store_options));
    link_ = server::LoopbackServer::launch(
        {.capture_store = store_,
         .tracker_control = control_,
         .tab_sampler = tab_sampler_,
         .installation_id = "install-1",
         .environment = "local",
         .ports = std::move(ports),
         .clock = &clock_,
         .report =
             [this](std::string_view source, const obs::Extras& extras, std::string_view message) {
               std::lock_guard lock(reported_mutex_);
               reported_.push_back({std::string(source), extras, std::string(message)});
             },
         .limits = limits});
  }

  httplib::Client client() const {
    httplib::Client client("127.0.0.1", *link_.port);
    client.set_read_timeout(10, 0);
    return client;
  }

  // A POST with the token, JSON content type and any further headers.
  int post(const std::string& path, const std::string& body, httplib::Headers headers = {}) const {
    headers.emplace("x-korvane-token", link_.token);
    auto result = client().Post(path, headers, body, "application/json");
    return result ? result->status : -1;
  }

  std::vector<Reported> reported() {
    std::lock_guard lock(reported_mutex_);
    return reported_;
  }

  std::vector<storage::BrowserVisit> stored_visits() {
    auto capture = store_->try_current();
    if (!capture || !*capture) return {};
    auto rows = (**capture).db->browser_visits_between(std::numeric_limits<std::int64_t>::min(),
                                                       std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(rows);
    return rows ? *rows : std::vector<storage::BrowserVisit>{};
  }

  void use_personal_mode() { auth_->set_personal(true); }
  void sign_in(std::optional<std::string> business_id) {
    auth::Session session{
        .access_token = "a",
        .refresh_token = "r",
        .view = {.business_id = std::move(business_id),
                 .user_id = kUser,
                 .workspaces = {{kTeam, "Team", "team", "member"}, {kFamily, "Home", "family", "owner"}}},
        .backend_url = kBackend};
    ASSERT_TRUE(auth_->store(auth_->epoch(), std::move(session)));
  }

  support::TempDir dir_;
  util::FakeClock clock_{1'700'000'000'000};
  trackers::KeyCountGate gate_{clock_};
  std::shared_ptr<auth::AuthState> auth_ =
      auth::AuthState::load(dir_.path() / "session.json", false, kBackend,
                            {.clock = &clock_,
                             .hosted_backend = [] { return false; },
                             .on_identity_change = gate_.identity_listener()});
  bool tab_sampler_ = true;  // as where the application reads browser tabs itself
  std::shared_ptr<trackers::TrackerControl> control_ = std::make_shared<trackers::TrackerControl>(
      trackers::TrackerControlOptions{.clock = &clock_, .key_gate = &gate_});
  std::shared_ptr<storage::CaptureStore> store_;
  server::BrowserLink link_;

 private:
  std::mutex reported_mutex_;
  std::vector<Reported> reported_;
};

}  // namespace server_test
