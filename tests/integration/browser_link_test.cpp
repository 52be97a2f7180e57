#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>

#include "server/browser_link.h"
#include "support/ipc_process.h"
#include "support/temp_dir.h"

using json = nlohmann::ordered_json;
using support::IpcProcess;

TEST(BrowserLink, AnswersAPortOfTheListOnWhichTheExtensionIsServed) {
  support::TempDir dir;
  const auto data = dir.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data);
  // Personal mode, so that a visit reaches the store.
  std::ofstream(data / "settings.json") << json{
      {"theme", "system"},
      {"idle_threshold_s", 60},
      {"screenshot_interval_s", 300},
      {"screenshot_retention_days", 30},
      {"domain_only", false},
      {"local_only", true}}.dump();
  IpcProcess app({.root = dir.path()});
  const auto link = app.call("browser_link");
  ASSERT_EQ(link["ok"], true) << link;
  ASSERT_TRUE(link["value"]["port"].is_number()) << link;
  EXPECT_EQ(link["value"]["token_active"], true);
  const auto port = link["value"]["port"].get<std::uint16_t>();
  EXPECT_NE(std::find(server::kCandidatePorts.begin(), server::kCandidatePorts.end(), port),
            server::kCandidatePorts.end());

  httplib::Client client("127.0.0.1", port);
  auto whoami = client.Get("/whoami");
  ASSERT_TRUE(whoami);
  const auto me = json::parse(whoami->body);
  EXPECT_EQ(me["app"], "orvalune");
  EXPECT_EQ(me["environment"], "local");  // the backend is on 127.0.0.1
  const auto settings = json::parse(std::ifstream(data / "settings.json"));
  EXPECT_EQ(me["installation_id"], settings["device_id"]);

  // Tracking starts paused: only the extension's on/off markers are stored.
  const httplib::Headers token{{"x-korvane-token", me["token"].get<std::string>()}};
  const std::string marker = R"({"url":"user_turn_on_in_browser","ts":4102444800,"duration_s":0})";
  EXPECT_EQ(client.Post("/ingest", token, marker, "application/json")->status, 200);
  EXPECT_EQ(client
                .Post("/ingest", token, R"({"url":"https://a.example/","ts":4102444800,"duration_s":1})",
                      "application/json")
                ->status,
            204);
  EXPECT_EQ(app.close_and_wait(), 0);
}
