#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "service_app.h"

using namespace itest;

namespace {

constexpr const char* kTask = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kOtherTask = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

json settings_with_consents(bool consented) {
  return json{{"theme", "system"},
              {"idle_threshold_s", 60},
              {"screenshot_interval_s", 300},
              {"screenshot_retention_days", 30},
              {"domain_only", false},
              {"launch_on_login", false},
              {"onboarding_completed", true},
              {"screenshot_consented", consented},
              {"workspace_browser_consented", consented},
              {"activity_counts_consented", consented}};
}

json policy(bool screenshots, bool browser_urls, bool activity_counts) {
  return json{{"managed", true},
              {"screenshot_interval_s", 300},
              {"require_screenshots", screenshots},
              {"require_browser_urls", browser_urls},
              {"require_activity_counts", activity_counts}};
}

json ids(json extra = json::object()) {
  extra["expectedUserId"] = kUserId;
  extra["expectedBusinessId"] = kTeamId;
  return extra;
}

// A team workspace, signed in and selected, whose policy the service answers with `answer`.
struct TimerApp : ServiceApp {
  TimerApp(bool consented, FakeResponse answer, std::map<std::string, std::string> env = {})
      : ServiceApp(settings_with_consents(consented), std::move(env)) {
    service.respond_always("GET", "/v1/policy", std::move(answer));
    signed_in = sign_in(json::array({workspace(kTeamId)}));
  }
  json check() { return call("check_timer_start_permissions", ids()); }
  json start(const std::string& task, json resume = nullptr) {
    return call("start_task_capture", ids({{"taskId", task}, {"resumeStartedAtMs", resume}}));
  }
  json signed_in;
};

// A directory holding a Chrome launcher that is not running.
std::filesystem::path fake_chrome_dir(const support::TempDir& dir) {
  auto bin = dir.path() / "bin";
  std::filesystem::create_directories(bin);
  std::ofstream(bin / "google-chrome") << "#!/bin/sh\n";
  std::filesystem::permissions(bin / "google-chrome", std::filesystem::perms::owner_all);
  return bin;
}

}  // namespace

TEST(TimerStart, BlockersFromConsentsAndTheMissingTabSampler) {
  support::TempDir tools;
  const auto with_chrome = fake_chrome_dir(tools).string();
  const auto without_chrome = (tools.path() / "empty").string();
  std::filesystem::create_directories(without_chrome);
  struct Case {
    bool consented;
    json policy;
    std::string path;
    json expected;
  };
  const Case cases[] = {
      {false,
       policy(true, true, true),
       with_chrome,
       {"screen_capture_consent", "browser_unsupported", "activity_counts_consent"}},
      {true, policy(true, true, true), with_chrome, {"browser_unsupported"}},
      {true, policy(false, true, false), without_chrome, {"browser_unsupported"}},
      {false, policy(false, false, false), without_chrome, json::array()},
  };
  for (const auto& c : cases) {
    TimerApp t(c.consented, FakeResponse::json(200, c.policy), {{"PATH", c.path}});
    ASSERT_EQ(t.signed_in["value"]["business_id"], kTeamId) << t.signed_in;
    auto reply = t.check();
    ASSERT_TRUE(reply["ok"]) << reply;
    EXPECT_EQ(reply["value"], (json{{"blockers", c.expected}, {"started_at_ms", nullptr}})) << c.expected;
    auto policy_requests = t.service.requests("GET", "/v1/policy");
    ASSERT_FALSE(policy_requests.empty());
    EXPECT_EQ(policy_requests.back().raw_query, std::string("business_id=") + kTeamId);
  }
}

TEST(TimerStart, AnUnconfirmedPolicyBlocksTheStart) {
  for (auto answer :
       {FakeResponse::json(500, {{"error", "down"}}), FakeResponse::json(200, {{"managed", false}})}) {
    TimerApp t(true, answer);
    EXPECT_EQ(t.check()["value"], (json{{"blockers", {"policy_unavailable"}}, {"started_at_ms", nullptr}}));
    EXPECT_EQ(t.start(kTask)["value"],
              (json{{"blockers", {"policy_unavailable"}}, {"started_at_ms", nullptr}}));
  }
}

TEST(TimerStart, StartResumeAndStop) {
  TimerApp t(true, FakeResponse::json(200, policy(false, false, false)));
  EXPECT_EQ(t.start("task-7")["error"], "invalid task ID");
  ASSERT_EQ(t.check()["value"]["blockers"], json::array());

  auto started = t.start(kTask);
  ASSERT_TRUE(started["ok"]) << started;
  EXPECT_EQ(started["value"]["blockers"], json::array());
  const std::int64_t at = started["value"]["started_at_ms"];
  EXPECT_EQ(t.start(kTask, at - 60'000)["value"]["started_at_ms"], at);  // the first start stays
  EXPECT_EQ(t.start(kOtherTask)["error"], "another task timer is running");

  t.script_memberships(json::array({workspace(kTeamId), workspace(kOtherTeamId)}));
  EXPECT_EQ(t.call("select_capture_workspace", {{"businessId", kOtherTeamId}})["error"],
            "stop the task timer before changing workspaces");
  EXPECT_EQ(t.session_file()["business_id"], kTeamId);

  EXPECT_EQ(t.call("stop_task_capture", ids({{"taskId", kOtherTask}}))["error"],
            "another task timer is running");
  auto stopped = t.call("stop_task_capture", ids({{"taskId", kTask}, {"startedAtMs", nullptr}}));
  ASSERT_TRUE(stopped["ok"]) << stopped;
  EXPECT_GE(stopped["value"]["ended_at_ms"].get<std::int64_t>(), at);
  EXPECT_EQ(stopped["value"]["total_active_s"], 0);  // no desktop to record here

  // A resume after a restart keeps the stored start; the stop may end it earlier than now.
  auto resumed = t.start(kTask, at - 60'000);
  EXPECT_EQ(resumed["value"]["started_at_ms"], at - 60'000);
  auto ended =
      t.call("stop_task_capture",
             ids({{"taskId", nullptr}, {"startedAtMs", at - 60'000}, {"stopRequestedAtMs", at - 30'000}}));
  EXPECT_EQ(ended["value"], (json{{"ended_at_ms", at - 30'000}, {"total_active_s", 0}}));

  t.script_memberships(json::array({workspace(kTeamId), workspace(kOtherTeamId)}));
  EXPECT_TRUE(t.call("select_capture_workspace", {{"businessId", kOtherTeamId}})["ok"]);
  EXPECT_EQ(t.call("stop_task_capture", ids())["error"], "capture workspace changed");
  EXPECT_EQ(
      t.call("stop_task_capture", {{"expectedUserId", kUserId}})["error"],
      "invalid args `expectedBusinessId` for command `stop_task_capture`: command stop_task_capture missing "
      "required key expectedBusinessId");
}

TEST(ApplyOrgPolicy, AnswersThePolicyStatus) {
  ServiceApp s;
  ASSERT_TRUE(s.sign_in(json::array({workspace(kTeamId), workspace(kOtherTeamId)}))["ok"]);
  EXPECT_EQ(s.call("apply_org_policy")["error"], "no capture workspace is active");

  s.service.respond_always("GET", "/v1/policy", FakeResponse::json(200, policy(true, false, true)));
  s.script_memberships(json::array({workspace(kTeamId)}));
  ASSERT_TRUE(s.call("select_capture_workspace", {{"businessId", kTeamId}})["ok"]);
  auto reply = s.call("apply_org_policy");
  ASSERT_TRUE(reply["ok"]) << reply;
  EXPECT_EQ(reply["value"]["managed"], true);
  EXPECT_EQ(reply["value"]["screenshot_interval_s"], 300);
  EXPECT_EQ(reply["value"]["require_screenshots"], true);
  EXPECT_EQ(reply["value"]["require_browser_urls"], false);
}
