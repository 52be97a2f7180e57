// The tray through the real process: its model (test:tray), clicks (test:tray_click), the pause
// and set-up commands with their "tracking-state" events, task items mirrored from the interface,
// and the small status commands.
#include <gtest/gtest.h>

#include <thread>

#include "auth/session.h"
#include "support/ipc_process.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using support::IpcProcess;

namespace {

constexpr const char* kTrayUserId = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
constexpr const char* kBusinessId = "0b8e7a52-3c1d-4f6e-9a2b-7c5d4e3f2a1b";
const std::string kBackend = "http://127.0.0.1:9";

// No display: idle time is unknown, so an unpaused tray reads "tracking".
support::IpcEnvironment environment(const support::TempDir& dir) {
  return {.root = dir.path(), .backend_url = kBackend, .extra = {{"DISPLAY", ""}}};
}

void write_team_session(const support::TempDir& dir) {
  auth::Session session{.access_token = "a",
                        .refresh_token = "r",
                        .view = {.email = "me@example.test",
                                 .business_id = kBusinessId,
                                 .user_id = kTrayUserId,
                                 .workspaces = {{kBusinessId, "Acme", "team", "member"}}},
                        .backend_url = kBackend};
  auto dir_path = dir.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(dir_path);
  auto text = auth::encode_session(session);
  ASSERT_TRUE(text);
  ASSERT_TRUE(util::write_file_atomic(dir_path / "session.json", *text, {}));
}

json tray_model(IpcProcess& app) {
  auto answer = app.call("test:tray");
  EXPECT_EQ(answer["ok"], true) << answer.dump();
  return answer["value"];
}

json item(const json& model, const std::string& id) {
  for (const auto& entry : model["items"]) {
    if (entry["id"] == id) return entry;
  }
  return nullptr;
}

std::vector<std::string> item_ids(const json& items) {
  std::vector<std::string> out;
  for (const auto& entry : items) out.push_back(entry["id"]);
  return out;
}

json next_payload(IpcProcess& app, const std::string& event) {
  auto seen = app.wait_event(event);
  return seen ? (*seen)["payload"] : json("no event");
}

// Task lists reach the menu with the next status render, about a second later.
json wait_for_tray(IpcProcess& app, const std::function<bool(const json&)>& ready) {
  auto deadline = std::chrono::steady_clock::now() + 10s;
  auto model = tray_model(app);
  while (!ready(model) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    model = tray_model(app);
  }
  return model;
}

}  // namespace

TEST(TrayIpc, StartsPausedInSetUpAndFollowsSetUpAndPause) {
  support::TempDir dir;
  IpcProcess app(environment(dir));
  EXPECT_EQ(next_payload(app, "tracking-state"), json("paused"));  // the first render reports
  auto model = tray_model(app);
  EXPECT_EQ(model["icon"], "paused");
  EXPECT_EQ(model["title"], "");
  EXPECT_EQ(model["tooltip"], "VemtoTracking — paused");
  EXPECT_EQ(item_ids(model["items"]),
            (std::vector<std::string>{"open", "-", "start", "stop", "-", "version", "quit"}));
  EXPECT_EQ(item(model, "version")["label"], "Version 1.7.22");
  EXPECT_EQ(item(model, "version")["enabled"], false);
  EXPECT_EQ(item(model, "start")["enabled"], false);  // still in set-up
  EXPECT_EQ(item(model, "stop")["enabled"], false);
  EXPECT_EQ(app.call("is_paused")["value"], true);

  EXPECT_EQ(app.call("set_in_setup", {{"inSetup", false}})["value"], nullptr);
  EXPECT_EQ(next_payload(app, "tracking-state"), json("tracking"));
  EXPECT_EQ(app.call("tracking_state")["value"], "tracking");
  model = tray_model(app);
  EXPECT_EQ(model["icon"], "tracking");
  EXPECT_EQ(item(model, "stop")["enabled"], true);

  EXPECT_EQ(app.call("set_paused", {{"paused", true}})["value"], nullptr);
  EXPECT_EQ(next_payload(app, "tracking-state"), json("paused"));
  EXPECT_EQ(app.call("is_paused")["value"], true);
  model = tray_model(app);
  EXPECT_EQ(item(model, "start")["enabled"], true);
  EXPECT_EQ(item(model, "stop")["enabled"], false);

  app.call("test:tray_click", {{"id", "start"}});
  EXPECT_EQ(next_payload(app, "tracking-state"), json("tracking"));
  EXPECT_EQ(app.call("is_paused")["value"], false);

  auto bad = app.call("set_paused", {{"paused", "yes"}});
  EXPECT_EQ(
      bad["error"],
      "invalid args `paused` for command `set_paused`: invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST(TrayIpc, OpenAndShowMainWindowShowTheHiddenWindow) {
  support::TempDir dir;
  IpcProcess app(environment(dir));
  app.call("test:window_event", {{"event", "close"}});
  EXPECT_EQ(app.call("test:window")["value"]["visible"], false);
  app.call("test:tray_click", {{"id", "open"}});
  EXPECT_EQ(app.call("test:window")["value"]["visible"], true);
  app.call("test:window_event", {{"event", "close"}});
  EXPECT_EQ(app.call("show_main_window")["value"], nullptr);
  EXPECT_EQ(app.call("test:window")["value"]["visible"], true);
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST(TrayIpc, QuitItemEndsTheProcessWithoutATimer) {
  support::TempDir dir;
  IpcProcess app(environment(dir));
  app.call("test:tray_click", {{"id", "quit"}});
  EXPECT_EQ(app.wait_exit(), 0);
}

TEST(TrayIpc, TaskTimerWorkspaceShowsMirroredTasksAndSendsTrayTask) {
  support::TempDir dir;
  write_team_session(dir);
  IpcProcess app(environment(dir));
  EXPECT_EQ(app.call("tracking_state")["value"], "stopped");
  EXPECT_EQ(app.call("is_paused")["value"], true);
  EXPECT_EQ(app.call("set_paused", {{"paused", false}})["error"], "Workspace capture follows the task timer");
  auto model = tray_model(app);
  EXPECT_EQ(model["tooltip"], "VemtoTracking — timer stopped");
  EXPECT_EQ(item_ids(model["items"]), (std::vector<std::string>{"open", "-", "version", "quit"}));

  json tasks = json::array();
  for (int i = 1; i <= 11; ++i)
    tasks.push_back({{"id", "t" + std::to_string(i)}, {"title", "Task"}, {"project", ""}});
  // Ids of another workspace change nothing.
  EXPECT_EQ(
      app.call("set_tray_tasks", {{"tasks", tasks}, {"userId", kTrayUserId}, {"businessId", "b2"}})["value"],
      nullptr);
  // A timer that is not the running task timer is dropped; the tasks still come through.
  auto answer =
      app.call("set_tray_tasks", {{"tasks", tasks},
                                  {"timer", {{"task_id", "t1"}, {"title", "Task"}, {"started_at_ms", 5}}},
                                  {"userId", kTrayUserId},
                                  {"businessId", kBusinessId}});
  EXPECT_EQ(answer["value"], nullptr);
  model = wait_for_tray(app, [](const json& m) { return m["items"].size() > 4; });
  ASSERT_EQ(item_ids(model["items"]), (std::vector<std::string>{"open", "-", "", "-", "version", "quit"}));
  const auto& submenu = model["items"][2];
  EXPECT_EQ(submenu["label"], "Start a task");
  ASSERT_EQ(submenu["children"].size(), 10u);
  std::string start_id = submenu["children"][3]["id"];
  EXPECT_EQ(start_id.rfind("timer:start:", 0), 0u);

  app.call("test:tray_click", {{"id", start_id}});
  EXPECT_EQ(next_payload(app, "tray-task"), (json{{"action", "start"}, {"task_id", "t4"}}));

  // Null ids while a workspace is current change nothing; a task without a title is refused.
  app.call("set_tray_tasks", {{"tasks", json::array()}, {"userId", nullptr}});
  auto refused = app.call("set_tray_tasks", {{"tasks", {{{"id", "x"}, {"project", ""}}}}});
  EXPECT_EQ(refused["error"], "invalid args `tasks` for command `set_tray_tasks`: missing field `title`");
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(tray_model(app)["items"].size(), 6u);
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST(TrayIpc, StatusCommandsAnswerWithoutASession) {
  support::TempDir dir;
  IpcProcess app(environment(dir));
  EXPECT_EQ(app.call("sync_status")["value"],
            (json{{"last_sync_ts", 0}, {"pending", 0}, {"last_error", ""}}));
  EXPECT_EQ(app.call("track_event", {{"name", "not_an_event"}})["value"], nullptr);
  EXPECT_EQ(app.call("track_event")["error"],
            "invalid args `name` for command `track_event`: command track_event missing required key name");
  EXPECT_EQ(app.close_and_wait(), 0);
  // Telemetry is off without a workspace session: nothing is queued.
  auto queue = dir.path() / "data" / "com.halvoric.vemtotracking" / "analytics-queue-v2";
  EXPECT_TRUE(!std::filesystem::exists(queue) || std::filesystem::is_empty(queue));
}

TEST(TrayIpc, CaptureNowTakesNothingWithoutAScope) {
  support::TempDir signed_out;
  {
    IpcProcess app(environment(signed_out));
    EXPECT_EQ(app.call("capture_now")["error"], "no capture workspace is active");
  }
  support::TempDir team;
  write_team_session(team);
  {
    IpcProcess app(environment(team));
    auto taken = app.call("capture_now");
    EXPECT_EQ(taken["value"], 0) << taken.dump();  // the task timer governs capture there
  }
  support::TempDir personal;
  auto data = personal.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data);
  ASSERT_TRUE(
      util::write_file_atomic(data / "settings.json",
                              R"({"theme":"system","idle_threshold_s":60,"screenshot_interval_s":300,)"
                              R"("screenshot_retention_days":30,"domain_only":false,"local_only":true})",
                              {}));
  IpcProcess app(environment(personal));
  EXPECT_EQ(app.call("is_paused")["value"], true);
  EXPECT_EQ(app.call("capture_now")["value"], 0);  // paused until set-up ends
}
