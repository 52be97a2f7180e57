// The tray and status commands through the dispatcher, against real state: which task lists reach
// the tray, whose sync figures are shown, and what counts as paused.
#include "commands/tray_commands.h"

#include <gtest/gtest.h>

#include <future>

#include "analytics/sender.h"
#include "platform/fake/fake_probes.h"
#include "support/temp_dir.h"
#include "tray/tray_menu.h"
#include "util/task_loop.h"

namespace {

using json = nlohmann::ordered_json;

constexpr std::int64_t kNow = 1'700'000'000;
constexpr const char* kBackend = "https://api.example.test";
constexpr const char* kTrayUser = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";

struct IdleLoop final : util::TaskLoop {
  void post(std::function<void()>) override {}
  void quit(int) override {}
  int run() override { return 0; }
};

class TrayCommandsTest : public ::testing::Test {
 protected:
  TrayCommandsTest() {
    state_.auth = auth::AuthState::load(dir_.path() / "session.json", false, kBackend,
                                        {.clock = &clock_,
                                         .hosted_backend = [] { return false; },
                                         .on_identity_change = gate_.identity_listener()});
    state_.control = std::make_shared<trackers::TrackerControl>(
        trackers::TrackerControlOptions{.clock = &clock_, .key_gate = &gate_});
    state_.settings =
        std::make_shared<settings::SettingsState>(dir_.path() / "settings.json", settings::Settings{});
    state_.probes = std::make_shared<platform::FakeProbes>();
    state_.sync_status = std::make_shared<syncing::SyncStatus>();
    state_.app_data_dir = dir_.path();
    state_.analytics = &analytics_;
    tray_ = std::make_unique<tray::TrayMenu>(tray::TrayDeps{.auth = state_.auth,
                                                            .control = state_.control,
                                                            .settings = state_.settings,
                                                            .probes = state_.probes,
                                                            .loop = &loop_,
                                                            .clock = &clock_,
                                                            .version = "1"});
    state_.tray = tray_.get();
    commands::register_tray_commands(dispatcher_, state_);
  }

  commands::Answer call(const std::string& name, json args = json::object()) {
    std::promise<commands::Answer> answer;
    commands::CommandCall call{name, std::move(args),
                               [&](commands::Answer a) { answer.set_value(std::move(a)); }};
    EXPECT_TRUE(dispatcher_.dispatch(call)) << name;
    return answer.get_future().get();
  }
  std::uint64_t sign_in(const std::string& business, const std::string& kind) {
    auth::Session session{.access_token = "a",
                          .refresh_token = "r",
                          .view = {.business_id = business,
                                   .user_id = kTrayUser,
                                   .workspaces = {{business, "Acme", kind, "member"}}},
                          .backend_url = kBackend};
    EXPECT_TRUE(state_.auth->store(state_.auth->epoch(), session));
    return state_.auth->epoch();
  }
  void start_timer(std::uint64_t epoch, std::string task) {
    state_.control->timer.lock()->replace(trackers::ActivityTimer{std::move(task), epoch, 1000}, kNow);
  }
  // The labels of the menu's task block after the next render.
  std::vector<std::string> task_labels() {
    tray_->render();
    auto menu = tray_->view().menu;
    std::vector<std::string> out;
    if (menu.size() < 5) return out;
    out.push_back(menu[2].label);
    for (const auto& child : menu[2].children) out.push_back(child.label);
    return out;
  }

  support::TempDir dir_;
  util::FakeClock clock_{kNow * 1000};
  trackers::KeyCountGate gate_{clock_};
  util::WorkerPool pool_{1};
  analytics::Sender analytics_{pool_};
  IdleLoop loop_;
  commands::AppState state_;
  std::unique_ptr<tray::TrayMenu> tray_;
  commands::Dispatcher dispatcher_{pool_};
};

const json kTasks = json::array({{{"id", "t1"}, {"title", "Write"}, {"project", "Docs"}},
                                 {{"id", "t2"}, {"title", "Review"}, {"project", ""}}});

TEST_F(TrayCommandsTest, TaskListsReachTheTrayOnlyForTheCurrentIdentity) {
  sign_in("b1", "team");
  const json refused[] = {
      {{"tasks", kTasks}, {"userId", kTrayUser}, {"businessId", "b2"}},       // another workspace
      {{"tasks", kTasks}, {"userId", "someone-else"}, {"businessId", "b1"}},  // another user
      {{"tasks", kTasks}, {"userId", nullptr}, {"businessId", "b1"}},         // ids missing
      {{"tasks", json::array()}},                                             // a clear needs no identity
  };
  for (const auto& args : refused) {
    EXPECT_EQ(call("set_tray_tasks", args).value(), nullptr);
    EXPECT_TRUE(task_labels().empty()) << args.dump();
  }
  auto answer = call("set_tray_tasks", {{"tasks", kTasks}, {"userId", kTrayUser}, {"businessId", "b1"}});
  EXPECT_EQ(answer.value(), nullptr);
  EXPECT_EQ(task_labels(), (std::vector<std::string>{"Start a task", "Docs · Write", "Review"}));
}

TEST_F(TrayCommandsTest, HandedOverTimerCountsOnlyWhenItIsTheRunningOne) {
  auto epoch = sign_in("b1", "team");
  start_timer(epoch, "t1");
  auto hand_over = [&](const char* task_id) {
    json timer{{"task_id", task_id}, {"title", "Write"}, {"started_at_ms", 1000}};
    EXPECT_TRUE(call("set_tray_tasks",
                     {{"tasks", kTasks}, {"timer", timer}, {"userId", kTrayUser}, {"businessId", "b1"}}));
    tray_->render();
    return tray_->view().menu[2].label;
  };
  EXPECT_EQ(hand_over("t2"), "Stop timer");
  EXPECT_EQ(hand_over("t1"), "Stop timer · Write");

  auto bad = call("set_tray_tasks", {{"tasks", kTasks}, {"timer", {{"task_id", "t1"}, {"title", "x"}}}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "invalid args `timer` for command `set_tray_tasks`: missing field `started_at_ms`");
  bad = call("set_tray_tasks", {{"tasks", json::array({json::array({"t1", "Write"})})}});
  EXPECT_EQ(bad.error(),
            "invalid args `tasks` for command `set_tray_tasks`: invalid length 2, expected struct "
            "TrayTask with 3 elements");
}

TEST_F(TrayCommandsTest, SyncStatusShowsOnlyTheFiguresOfTheCurrentSession) {
  const json zeros{{"last_sync_ts", 0}, {"pending", 0}, {"last_error", ""}};
  EXPECT_EQ(call("sync_status").value(), zeros);  // signed out
  auto epoch = sign_in("b1", "team");
  auto& status = *state_.sync_status;
  status.epoch = epoch;
  status.last_sync = kNow;
  status.pending = 12;
  *status.last_error.lock() = "backend returned 500 Internal Server Error";
  EXPECT_EQ(call("sync_status").value(),
            (json{{"last_sync_ts", kNow},
                  {"pending", 12},
                  {"last_error", "backend returned 500 Internal Server Error"}}));
  sign_in("b2", "team");  // a workspace switch before the sync thread ran for it
  EXPECT_EQ(call("sync_status").value(), zeros);
}

TEST_F(TrayCommandsTest, IsPausedFollowsTheTimerInTaskTimerWorkspaces) {
  EXPECT_EQ(call("is_paused").value(), true);  // paused at start
  state_.control->paused = false;
  EXPECT_EQ(call("is_paused").value(), false);

  auto epoch = sign_in("b1", "team");
  EXPECT_EQ(call("is_paused").value(), true);  // no timer
  state_.control->paused = true;
  start_timer(epoch, "t1");
  EXPECT_EQ(call("is_paused").value(), false);  // the pause flag is not consulted
  sign_in("b2", "family");
  EXPECT_EQ(call("is_paused").value(), true);
  EXPECT_EQ(call("set_paused", {{"paused", false}}).value(), nullptr);
  EXPECT_EQ(call("is_paused").value(), false);
}

}  // namespace
