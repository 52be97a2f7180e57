#include "sync/policy_refresh.h"

#include <gtest/gtest.h>

#include "sync/sync_world.h"
#include "util/atomic_file.h"

using support::FakeResponse;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPolicyPath = "/v1/policy";

nlohmann::json managed_policy(std::uint64_t interval = 120, std::uint64_t retention = 14) {
  return {{"managed", true},
          {"screenshot_interval_s", interval},
          {"screenshot_retention_days", retention},
          {"kind", "team"},
          {"require_screenshots", true}};
}

struct PolicyRefreshTest : testing_sync::SyncWorld, ::testing::Test {
  PolicyRefreshTest() { sign_in(); }

  util::Result<syncing::PolicyRefresh> refresh(std::optional<std::uint64_t> expected = std::nullopt) {
    return syncing::refresh_workspace_policy(*settings, *captures, *tracker, auth, expected);
  }
  std::filesystem::path policy_json() { return capture().directory() / "policy.json"; }
  std::filesystem::path retention_days() { return capture().directory() / "retention-days"; }
  std::size_t fetches() const { return service.requests("GET", kPolicyPath).size(); }
};

TEST_F(PolicyRefreshTest, FetchedPolicyComesIntoForceIsCachedAndConfirmed) {
  service.respond_always("GET", kPolicyPath, FakeResponse::json(200, managed_policy()));
  const auto epoch = auth->epoch();

  auto first = refresh();
  ASSERT_TRUE(first) << first.error();
  EXPECT_TRUE(first->changed);
  EXPECT_TRUE(first->status.managed);
  EXPECT_EQ(first->status.screenshot_interval_s, 120u);
  const auto request = service.requests().at(0);
  EXPECT_EQ(request.raw_query, std::string("business_id=") + testing_sync::kTeam);
  EXPECT_EQ(request.header("authorization"), "Bearer a0");
  EXPECT_EQ(tracker->screenshot_interval_s.load(), 120u);
  EXPECT_EQ(tracker->policy_confirmed_at.load(), clock.now_unix());
  EXPECT_TRUE(tracker->policy_is_fresh(epoch));
  EXPECT_TRUE(capture().cached_policy());
  EXPECT_EQ(*util::read_file(retention_days()), "14");

  // Within 5 s nothing is fetched; with an expected epoch it always is.
  clock.advance(4s);
  EXPECT_FALSE(refresh()->changed);
  EXPECT_EQ(fetches(), 1u);
  EXPECT_FALSE(refresh(epoch)->changed);
  EXPECT_EQ(fetches(), 2u);

  // The same policy again: unchanged, "policy.json" left alone, the confirmation renewed.
  std::filesystem::remove(policy_json());
  clock.advance(30s);
  auto again = refresh();
  ASSERT_TRUE(again) << again.error();
  EXPECT_FALSE(again->changed);
  EXPECT_FALSE(std::filesystem::exists(policy_json()));
  EXPECT_EQ(tracker->policy_confirmed_at.load(), clock.now_unix());
}

TEST_F(PolicyRefreshTest, PolicyWithoutAUsableIntervalIsRefusedAndUnconfirms) {
  service.respond_once("GET", kPolicyPath, FakeResponse::json(200, managed_policy(300)));
  ASSERT_TRUE(refresh());
  for (const auto& body :
       {nlohmann::json{{"managed", false}, {"screenshot_interval_s", 60}}, managed_policy(0)}) {
    SCOPED_TRACE(body.dump());
    clock.advance(10s);
    service.respond_once("GET", kPolicyPath, FakeResponse::json(200, body));
    auto refused = refresh();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "workspace screenshot interval is unavailable");
    EXPECT_EQ(tracker->policy_confirmed_at.load(), 0);
    EXPECT_EQ(settings->policy_status(auth->epoch()).screenshot_interval_s, 300u);  // still in force
    EXPECT_EQ(capture().cached_policy()->screenshot_interval_s, 300u);
  }
}

TEST_F(PolicyRefreshTest, RefusedWorkspaceLeavesTheSession) {
  service.respond_once("GET", kPolicyPath, FakeResponse::json(403, {{"error", "not a member"}}));
  const auto epoch = auth->epoch();
  auto refused = refresh();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), R"(rejected: backend returned 403 Forbidden: {"error":"not a member"})");
  EXPECT_GT(auth->epoch(), epoch);
  const auto session = auth->session();
  ASSERT_TRUE(session);
  EXPECT_FALSE(session->view.business_id);
  ASSERT_EQ(session->view.workspaces.size(), 1u);
  EXPECT_EQ(session->view.workspaces[0].id, testing_sync::kOther);

  sign_in();  // a 404 is no refusal
  service.respond_once("GET", kPolicyPath, FakeResponse::text(404, ""));
  EXPECT_EQ(refresh().error(), "rejected: backend returned 404 Not Found");
  EXPECT_TRUE(auth->session()->view.business_id);
}

TEST_F(PolicyRefreshTest, UnreachableServiceFallsBackWithoutConfirming) {
  const auto unreachable = FakeResponse::dropped();
  // Nothing to fall back on: the network error.
  service.respond_once("GET", kPolicyPath, unreachable);
  auto none = refresh();
  ASSERT_FALSE(none);
  EXPECT_TRUE(none.error().starts_with("network error: ")) << none.error();

  // Only "policy.json": applied, but not fresh.
  ASSERT_TRUE(capture().cache_policy(*util::record::decode<storage::Policy>(managed_policy(90).dump())));
  service.respond_once("GET", kPolicyPath, unreachable);
  auto cached = refresh();
  ASSERT_TRUE(cached) << cached.error();
  EXPECT_TRUE(cached->changed);
  EXPECT_EQ(cached->status.screenshot_interval_s, 90u);
  EXPECT_FALSE(tracker->policy_is_fresh(auth->epoch()));

  // A policy of this identity in force: kept, the confirmation untouched.
  service.respond_once("GET", kPolicyPath, FakeResponse::json(200, managed_policy(90)));
  ASSERT_TRUE(refresh());
  const auto confirmed = tracker->policy_confirmed_at.load();
  clock.advance(30s);
  service.respond_once("GET", kPolicyPath, unreachable);
  auto kept = refresh();
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_FALSE(kept->changed);
  EXPECT_EQ(tracker->policy_confirmed_at.load(), confirmed);

  // A caller that names its epoch gets the failure itself.
  service.respond_once("GET", kPolicyPath, unreachable);
  auto strict = refresh(auth->epoch());
  ASSERT_FALSE(strict);
  EXPECT_TRUE(strict.error().starts_with("network error: "));
}

TEST_F(PolicyRefreshTest, RefusesWithoutACurrentWorkspaceCapture) {
  EXPECT_EQ(refresh(auth->epoch() + 1).error(), "capture workspace changed");
  auth->set_personal(true);
  EXPECT_EQ(refresh().error(), "select a workspace first");
  auth->set_personal(false);
  ASSERT_TRUE(auth->clear(auth->epoch()));
  EXPECT_EQ(refresh().error(), "no capture workspace is active");
  EXPECT_TRUE(service.requests().empty());
}

}  // namespace
