#include "analytics/sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <thread>

#include "analytics/event.h"
#include "analytics/queue.h"
#include "build_config.h"
#include "obs/telemetry.h"
#include "support/fake_service.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using analytics::Sender;
using support::FakeResponse;
using support::FakeService;

namespace {

constexpr const char* kPath = "/api/v0/events";
constexpr const char* kKey = "A-EU-0123456789";

std::vector<std::string> json_file_names(const fs::path& dir) {
  std::vector<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".json") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every session id the service received, across all requests, with how often it came.
std::map<std::string, int> delivered_sessions(const FakeService& service) {
  std::map<std::string, int> seen;
  for (const auto& request : service.requests("POST", kPath))
    for (const auto& event : request.json()) ++seen[event.at("sessionId").get<std::string>()];
  return seen;
}

class AnalyticsSender : public testing::Test {
 protected:
  void SetUp() override { obs::TELEMETRY_ALLOWED = true; }
  void TearDown() override { obs::TELEMETRY_ALLOWED = false; }

  analytics::SenderOptions options() const {
    return {.events_url = service.base_url() + kPath, .app_key = kKey, .timeout = 10s};
  }

  FakeService service;
  support::TempDir app_data;
  const fs::path queue = analytics::queue_dir_in(app_data.path());
  util::WorkerPool pool{4};  // last: its workers stop before the rest goes
};

TEST_F(AnalyticsSender, PostsEachEventWithTheAppKey) {
  service.respond_always("POST", kPath, FakeResponse::json(200, nlohmann::json::object()));
  Sender sender(pool, options());
  sender.track_app_started("fr", "session-1", queue);
  ASSERT_TRUE(sender.wait_idle(30s));
  sender.track_event("feedback_sent", "fr", "session-1", queue, nlohmann::json{{"rating", 5}});
  ASSERT_TRUE(sender.wait_idle(30s));

  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 2u);
  const auto& first = requests[0];
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.path, kPath);
  EXPECT_EQ(first.header("App-Key"), kKey);
  EXPECT_EQ(first.header("Content-Type"), "application/json");
  // Compact, keys in alphabetical order, no "props" when none were given.
  EXPECT_TRUE(first.body.starts_with(
      R"([{"eventName":"app_started","sessionId":"session-1","systemProps":{"appVersion":)"))
      << first.body;
  const auto event = first.json().at(0);
  EXPECT_EQ(first.json().size(), 1u);
  EXPECT_EQ(event.size(), 4u);
  const nlohmann::json system_props = {
      {"appVersion", build_config::kAppVersion},
      {"isDebug", false},
      {"locale", "fr"},
      {"osName", "Linux"},
      {"osVersion", analytics::os_version()},
      {"sdkVersion", build_config::kAnalyticsSdkVersion},
  };
  EXPECT_EQ(event.at("systemProps"), system_props);
  EXPECT_EQ(std::string(build_config::kAnalyticsSdkVersion).size(), 20u);
  EXPECT_TRUE(std::regex_match(analytics::os_version(), std::regex(R"(\d+(\.\d+)*)")));
  const std::regex rfc3339(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{0,8}[1-9])?Z)");
  EXPECT_TRUE(std::regex_match(event.at("timestamp").get<std::string>(), rfc3339)) << event.at("timestamp");

  EXPECT_TRUE(
      requests[1].body.starts_with(R"([{"eventName":"feedback_sent","props":{"rating":5},"sessionId":)"))
      << requests[1].body;
  EXPECT_FALSE(fs::exists(queue));  // delivered events never touch the queue
}

TEST_F(AnalyticsSender, OnlyAllowedNamesGoOut) {
  service.respond_always("POST", kPath, FakeResponse::json(200, nlohmann::json::object()));
  Sender sender(pool, options());
  for (const char* name : {"App_started", "app_started ", "message_later", "", "crash"})
    sender.track_event(name, "en", "s", queue);
  const std::vector<std::string> allowed = {"app_started",      "app_active",      "feedback_sent",
                                            "message_shown",    "message_clicked", "message_dismissed",
                                            "message_submitted"};
  for (const auto& name : allowed) sender.track_event(name, "en", "s", queue);
  ASSERT_TRUE(sender.wait_idle(30s));

  std::vector<std::string> sent;
  for (const auto& request : service.requests()) sent.push_back(request.json().at(0).at("eventName"));
  EXPECT_EQ(sent, allowed);
}

TEST_F(AnalyticsSender, NothingLeavesOrQueuesWithoutTelemetryOrAppKey) {
  service.respond_always("POST", kPath, FakeResponse::json(500, nlohmann::json::object()));
  fs::create_directories(queue);
  std::ofstream(queue / "waiting.json") << R"({"eventName":"app_active"})";

  {
    obs::TELEMETRY_ALLOWED = false;
    Sender sender(pool, options());
    sender.track_app_started("en", "s", queue);
    EXPECT_TRUE(sender.wait_idle(30s));
  }
  {
    obs::TELEMETRY_ALLOWED = true;
    auto keyless = options();
    keyless.app_key.clear();
    Sender sender(pool, keyless);
    sender.track_app_started("en", "s", queue);
    EXPECT_TRUE(sender.wait_idle(30s));
  }
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(json_file_names(queue), std::vector<std::string>{"waiting.json"});  // kept for a later send
}

TEST_F(AnalyticsSender, TelemetryTurnedOffBeforeTheSendStartsDropsTheEvent) {
  std::promise<void> release;
  auto released = release.get_future().share();
  service.respond_with("POST", kPath, [released](const support::RecordedRequest&) {
    released.wait_for(30s);  // bounded, so a failed assertion cannot hang the server
    return FakeResponse::json(200, nlohmann::json::object());
  });
  Sender sender(pool, options());
  sender.track_event("message_shown", "en", "first", queue);
  ASSERT_TRUE(service.wait_for_requests(1, 30s));
  sender.track_event("message_clicked", "en", "second", queue);  // waits behind the first
  obs::TELEMETRY_ALLOWED = false;
  release.set_value();
  ASSERT_TRUE(sender.wait_idle(30s));

  EXPECT_EQ(delivered_sessions(service), (std::map<std::string, int>{{"first", 1}}));
  EXPECT_FALSE(fs::exists(queue));
}

TEST_F(AnalyticsSender, FailedEventsGoWithTheNextSuccessfulSend) {
  service.respond_once("POST", kPath, FakeResponse::dropped());
  for (int i = 1; i < 7; ++i)
    service.respond_once("POST", kPath, FakeResponse::json(500, {{"error", "down"}}));
  service.respond_always("POST", kPath, FakeResponse::json(200, nlohmann::json::object()));
  Sender sender(pool, options());

  testing::internal::CaptureStderr();
  for (int i = 0; i < 7; ++i) {
    sender.track_event("message_shown", "en", "queued-" + std::to_string(i), queue);
    ASSERT_TRUE(sender.wait_idle(30s));
  }
  EXPECT_EQ(json_file_names(queue).size(), 7u);
  sender.track_event("app_active", "en", "live", queue);
  ASSERT_TRUE(sender.wait_idle(30s));
  const auto log = testing::internal::GetCapturedStderr();

  const auto last = service.requests().back().json();
  ASSERT_EQ(last.size(), 8u);
  EXPECT_EQ(last.back().at("sessionId"), "live");  // queued events first, the new one last
  std::map<std::string, int> expected = {{"live", 1}};
  for (int i = 0; i < 7; ++i) expected["queued-" + std::to_string(i)] = 1;
  std::map<std::string, int> in_last;
  for (const auto& event : last) ++in_last[event.at("sessionId").get<std::string>()];
  EXPECT_EQ(in_last, expected);
  EXPECT_TRUE(json_file_names(queue).empty());

  EXPECT_NE(log.find("[analytics] message_shown failed: "), std::string::npos) << log;
  EXPECT_NE(log.find("[analytics] message_shown -> 500 Internal Server Error (re-queued)"),
            std::string::npos);
  EXPECT_NE(log.find("[analytics] flushed 8 event(s) [app_active] -> 200 OK"), std::string::npos);
}

TEST_F(AnalyticsSender, BrokenQueueFilesAreDeletedAndOthersSentAsTheyAre) {
  service.respond_always("POST", kPath, FakeResponse::json(200, nlohmann::json::object()));
  fs::create_directories(queue);
  std::ofstream(queue / "broken.json") << "{not json";
  std::ofstream(queue / "number.json") << "42";
  std::ofstream(queue / "other.JSON") << "{}";
  Sender sender(pool, options());
  sender.track_event("app_active", "en", "live", queue);
  ASSERT_TRUE(sender.wait_idle(30s));

  const auto body = service.requests().at(0).json();
  ASSERT_EQ(body.size(), 2u);
  EXPECT_EQ(body[0], 42);
  EXPECT_TRUE(json_file_names(queue).empty());
  EXPECT_TRUE(fs::exists(queue / "other.JSON"));
}

// Two sends that overlapped used to read the same queue files and deliver them twice.
TEST_F(AnalyticsSender, OverlappingEventsDeliverEveryQueuedEventOnce) {
  for (int i = 0; i < 5; ++i)
    analytics::enqueue(queue,
                       analytics::build_event("message_shown", "en", "queued-" + std::to_string(i), {}));
  FakeResponse slow = FakeResponse::json(200, nlohmann::json::object());
  slow.delay = 100ms;
  service.respond_always("POST", kPath, slow);
  Sender sender(pool, options());

  std::vector<std::jthread> callers;
  for (int t = 0; t < 4; ++t) {
    callers.emplace_back([&, t] {
      for (int i = 0; i < 6; ++i)
        sender.track_event("app_active", "en", "live-" + std::to_string(t) + "-" + std::to_string(i), queue);
    });
  }
  callers.clear();
  ASSERT_TRUE(sender.wait_idle(60s));

  const auto seen = delivered_sessions(service);
  EXPECT_EQ(seen.size(), 5u + 24u);
  for (const auto& [session, count] : seen) EXPECT_EQ(count, 1) << session;
  EXPECT_TRUE(json_file_names(queue).empty());
}

}  // namespace
