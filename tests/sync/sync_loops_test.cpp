#include "sync/sync_loops.h"

#include <gtest/gtest.h>

#include <thread>

#include "sync/periodic_schedule.h"
#include "sync/sync_worker.h"
#include "sync_world.h"

using support::FakeResponse;
using support::RecordedRequest;
using syncing::RunOutcome;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPolicyPath = "/v1/policy";

TEST(UploadDelay, DoublesAfterFailuresUpTo960AndResetsOtherwise) {
  struct Case {
    std::chrono::seconds previous;
    RunOutcome outcome;
    std::chrono::seconds next;
  };
  for (const auto& c : std::vector<Case>{{300s, RunOutcome::Failed, 600s},
                                         {600s, RunOutcome::Failed, 960s},
                                         {960s, RunOutcome::Failed, 960s},
                                         {960s, RunOutcome::Synced, 300s},
                                         {960s, RunOutcome::Skipped, 300s}}) {
    EXPECT_EQ(syncing::next_upload_delay(c.previous, c.outcome), c.next) << c.previous.count();
  }
}

TEST(PeriodicSchedule, FirstTickAtOnceThenOnTheGridSkippingMissedTicks) {
  const util::Clock::Monotonic start{};
  syncing::PeriodicSchedule schedule(start, 30s);
  EXPECT_EQ(schedule.wait_from(start), 0ms);
  EXPECT_EQ(schedule.wait_from(start + 1s), 29s);    // the refresh took 1 s
  EXPECT_EQ(schedule.wait_from(start + 100s), 0ms);  // the refresh at 30 s took 70 s
  EXPECT_EQ(schedule.wait_from(start + 101s), 19s);  // back on the grid at 120 s, no catch-up
  EXPECT_EQ(schedule.wait_from(start + 120s), 30s);
}

struct PolicyLoopTest : testing_sync::SyncWorld, ::testing::Test {
  std::size_t fetches() const { return service.requests("GET", kPolicyPath).size(); }
  std::size_t emitted() const { return events.events().size(); }
};

nlohmann::json policy(std::uint64_t interval) {
  return {{"managed", true}, {"screenshot_interval_s", interval}};
}

TEST_F(PolicyLoopTest, NoRefreshWithoutAWorkspaceSession) {
  syncing::PolicyLoop loop(ctx());
  EXPECT_FALSE(loop.refresh_once());  // signed out
  auth->set_personal(true);
  EXPECT_FALSE(loop.refresh_once());
  sign_in(std::nullopt);
  EXPECT_FALSE(loop.refresh_once());
  EXPECT_TRUE(service.requests().empty());
  EXPECT_EQ(emitted(), 0u);
}

TEST_F(PolicyLoopTest, EventOnlyWhenThePolicyChanges) {
  sign_in();
  service.respond_always("GET", kPolicyPath, FakeResponse::json(200, policy(120)));
  syncing::PolicyLoop loop(ctx());
  EXPECT_EQ(loop.next_wait(), 0ms);
  EXPECT_EQ(loop.step(), 30s);
  ASSERT_EQ(emitted(), 1u);
  EXPECT_EQ(events.events()[0].first, "capture-policy-updated");
  EXPECT_TRUE(events.events()[0].second.is_null());

  clock.advance(30s);
  EXPECT_EQ(loop.step(), 30s);
  EXPECT_EQ(fetches(), 2u);
  EXPECT_EQ(emitted(), 1u);  // unchanged
  EXPECT_EQ(tracker->policy_confirmed_at.load(), clock.now_unix());
}

TEST_F(PolicyLoopTest, IdentityMovingDuringTheRefreshEmitsWhateverTheResult) {
  sign_in();
  syncing::PolicyLoop loop(ctx());
  service.respond_with("GET", kPolicyPath, [&](const RecordedRequest&) {
    (void)auth->clear(auth->epoch());
    return FakeResponse::json(200, policy(120));
  });
  EXPECT_TRUE(loop.refresh_once());
  EXPECT_EQ(emitted(), 1u);
}

TEST_F(PolicyLoopTest, RefusedWorkspaceEmitsOnceAndEndsTheRefreshes) {
  sign_in();
  service.respond_always("GET", kPolicyPath, FakeResponse::text(403, ""));
  syncing::PolicyLoop loop(ctx());
  EXPECT_TRUE(loop.refresh_once());
  EXPECT_FALSE(auth->session()->view.business_id);
  clock.advance(30s);
  EXPECT_FALSE(loop.refresh_once());
  EXPECT_EQ(fetches(), 1u);
  EXPECT_EQ(emitted(), 1u);
}

// Waits pass a thousand times faster than they claim, so the threads run on their own schedule
// without the test waiting minutes.
class HurriedClock final : public util::Clock {
 public:
  explicit HurriedClock(util::FakeClock& time) : time_(time) {}
  std::int64_t now_unix() const override { return time_.now_unix(); }
  std::int64_t now_unix_ms() const override { return time_.now_unix_ms(); }
  Monotonic now_monotonic() const override { return time_.now_monotonic(); }
  bool sleep_for(std::chrono::milliseconds duration, std::stop_token stop) override {
    if (!util::system_clock().sleep_for(duration / 1000, stop)) return false;
    time_.advance(duration);
    return true;
  }

 private:
  util::FakeClock& time_;
};

TEST_F(PolicyLoopTest, SlowUploadDoesNotHoldUpThePolicyRefresh) {
  sign_in();
  add_activity(1);
  service.respond_always("GET", kPolicyPath, FakeResponse::json(200, policy(120)));
  // The batch stays out for longer than the test looks.
  FakeResponse slow = FakeResponse::json(200, {{"accepted", nlohmann::json::object()}});
  slow.delay = 60s;
  service.respond_always("POST", "/v1/sync/batch", slow);
  HurriedClock hurried(clock);
  auto context = ctx();
  context.clock = &hurried;
  context.batch_timeout = 120s;

  syncing::SyncWorker worker(context);
  const auto refreshes_while_out = [&] {
    const auto batches = service.requests("POST", "/v1/sync/batch");
    std::size_t during = 0;
    for (const auto& request : service.requests("GET", kPolicyPath))
      if (!batches.empty() && request.received_at > batches[0].received_at) ++during;
    return during;
  };
  const auto give_up = std::chrono::steady_clock::now() + 20s;
  while (refreshes_while_out() < 2 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(5ms);
  EXPECT_GE(refreshes_while_out(), 2u);
}

}  // namespace
