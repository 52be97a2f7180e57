#include "commands/task_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "settings/settings_state.h"
#include "support/fake_service.h"
#include "trackers/apply_settings.h"
#include "trackers/recorder_fixture.h"
#include "util/event_sink.h"

namespace {

using commands::TimerStartBlocker;
using commands::TimerStartPermissions;
using trackers_test::kTeam;
using trackers_test::kUser;
using B = TimerStartBlocker;
using namespace std::chrono_literals;

constexpr const char* kTask = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kOtherTask = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Probes whose screen-capture answer runs a hook first: the moment a start holds no lock.
class HookedProbes final : public platform::Probes {
 public:
  explicit HookedProbes(std::shared_ptr<platform::FakeProbes> inner) : inner_(std::move(inner)) {}
  std::function<void()> on_screen_check;

  std::optional<double> idle_seconds() override { return inner_->idle_seconds(); }
  std::optional<platform::FrontWindow> front_window() override { return inner_->front_window(); }
  std::uint32_t key_down_count() override { return inner_->key_down_count(); }
  bool screen_capture_allowed() override {
    if (on_screen_check) on_screen_check();
    return inner_->screen_capture_allowed();
  }
  util::Result<std::vector<platform::DisplayInfo>> displays() override { return inner_->displays(); }
  util::Result<platform::RgbaImage> capture_display(const platform::DisplayInfo& d) override {
    return inner_->capture_display(d);
  }
  util::Result<std::vector<platform::WindowInfo>> windows() override { return inner_->windows(); }
  util::Result<platform::RgbaImage> capture_window(std::uint64_t id) override {
    return inner_->capture_window(id);
  }
  platform::WindowShotKind window_shot_kind() override { return inner_->window_shot_kind(); }
  util::Status open_settings_pane(platform::SettingsPane pane) override {
    return inner_->open_settings_pane(pane);
  }
  platform::BrowserAutomationState browser_automation_status(bool ask) override {
    return inner_->browser_automation_status(ask);
  }
  std::optional<platform::NativeBrowserTab> sample_native_browser() override {
    return inner_->sample_native_browser();
  }

 private:
  std::shared_ptr<platform::FakeProbes> inner_;
};

class TaskCapture : public trackers_test::RecorderFixture {
 protected:
  TaskCapture() {
    settings::Settings local;
    local.onboarding_completed = true;
    settings_ = std::make_shared<settings::SettingsState>(dir_.path() / "settings.json", local);
    state_.auth = auth_;
    state_.captures = captures_;
    state_.settings = settings_;
    state_.control = control_;
    state_.probes = hooked_;
  }

  // A team workspace under a managed policy confirmed now.
  void managed_team(storage::Policy policy = {.managed = true}) {
    sign_in_team();
    trackers::apply_policy(*settings_, auth_->epoch(), policy, *control_);
    confirm_policy();
  }
  void consent(bool screenshots, bool browser, bool counts) {
    auto local = settings_->settings.lock();
    local->screenshot_consented = screenshots;
    local->workspace_browser_consented = browser;
    local->activity_counts_consented = counts;
  }
  util::Result<TimerStartPermissions> start(const std::string& task = kTask,
                                            std::optional<std::int64_t> resume = std::nullopt) {
    return commands::start_task_capture(state_, me_, task, resume);
  }
  util::Result<commands::StoppedTaskCapture> stop(commands::StopRequest request = {}) {
    return commands::stop_task_capture(state_, me_, request);
  }

  std::shared_ptr<settings::SettingsState> settings_;
  std::shared_ptr<HookedProbes> hooked_ = std::make_shared<HookedProbes>(probes_);
  commands::AppState state_;
  commands::ExpectedIdentity me_{kUser, kTeam};
};

const TimerStartPermissions kPolicyUnavailable{{B::policy_unavailable}, std::nullopt};

TEST_F(TaskCapture, TheCaptureMustBeTheExpectedTaskTimerWorkspace) {
  // Personal mode: a capture, but not a task-timer one.
  EXPECT_EQ(start().error(), "capture workspace changed");
  EXPECT_EQ(start("not-a-task").error(), "invalid task ID");
  auth_->set_personal(false);
  EXPECT_EQ(start().error(), "no capture workspace is active");
  EXPECT_EQ(stop().error(), "no capture workspace is active");

  managed_team();
  commands::ExpectedIdentity someone_else{kUser, kUser};
  EXPECT_EQ(commands::start_task_capture(state_, someone_else, kTask, std::nullopt).error(),
            "capture workspace changed");

  auth::Session family = *auth_->session();
  family.view.workspaces[0].kind = "family";
  ASSERT_TRUE(auth_->store(auth_->epoch(), family));
  EXPECT_EQ(stop().error(), "capture workspace changed");
}

TEST_F(TaskCapture, RequirementsNeedAManagedPolicyConfirmedWithin120s) {
  managed_team({.managed = true});
  const auto epoch = auth_->epoch();
  EXPECT_TRUE(commands::ready_requirements(*settings_, *control_, epoch));
  clock_.advance(120s);
  EXPECT_TRUE(commands::ready_requirements(*settings_, *control_, epoch));
  clock_.advance(1s);
  EXPECT_FALSE(commands::ready_requirements(*settings_, *control_, epoch));
  EXPECT_EQ(*start(), kPolicyUnavailable);

  confirm_policy();
  settings_->settings.lock()->onboarding_completed = false;
  EXPECT_EQ(*start(), kPolicyUnavailable);
  settings_->settings.lock()->onboarding_completed = true;

  trackers::apply_policy(*settings_, epoch, {.managed = false}, *control_);
  EXPECT_EQ(*start(), kPolicyUnavailable);
  trackers::apply_policy(*settings_, epoch, {.managed = true, .kind = "family"}, *control_);
  EXPECT_EQ(*start(), kPolicyUnavailable);
  EXPECT_FALSE(control_->current_activity_timer(epoch));
}

TEST_F(TaskCapture, BlockersInTheirOrder) {
  using S = platform::BrowserAutomationState;
  struct Case {
    commands::RequiredCapture required;
    bool screen_allowed;
    S chrome;
    std::vector<TimerStartBlocker> expected;
  };
  const commands::RequiredCapture none_consented{true, false, true, false, true, false};
  const commands::RequiredCapture all_consented{true, true, true, true, true, true};
  const Case cases[] = {
      {none_consented,
       false,
       S::not_running,
       {B::screen_capture_consent, B::browser_tracking, B::activity_counts_consent}},
      {all_consented, true, S::not_running, {B::chrome_not_running}},
      {all_consented, false, S::not_installed, {B::screen_recording, B::chrome_not_installed}},
      {all_consented, true, S::granted, {}},
      {all_consented, true, S::needs_permission, {B::chrome_automation}},
      {all_consented, true, S::denied, {B::chrome_automation}},
      {all_consented, true, S::unavailable, {B::chrome_automation}},
      {{false, false, false, false, false, false}, false, S::not_installed, {}},
  };
  for (const auto& c : cases) {
    probes_->set_screen_capture_allowed(c.screen_allowed);
    probes_->set_browser_status(c.chrome);
    EXPECT_EQ(c.required.blockers(*probes_, true), c.expected) << platform::to_string(c.chrome);
  }
}

TEST_F(TaskCapture, WithoutATabSamplerBrowserUrlsAreUnsupported) {
  using S = platform::BrowserAutomationState;
  const commands::RequiredCapture urls_only{false, false, true, false, false, false};
  const commands::RequiredCapture everything{true, true, true, true, true, false};
  for (auto chrome : {S::granted, S::not_installed, S::not_running, S::denied}) {
    probes_->set_browser_status(chrome);
    EXPECT_EQ(urls_only.blockers(*probes_, false), std::vector{B::browser_unsupported});
    EXPECT_EQ(everything.blockers(*probes_, false),
              (std::vector{B::browser_unsupported, B::activity_counts_consent}));
  }
  const commands::RequiredCapture no_urls{true, true, false, false, false, false};
  EXPECT_EQ(no_urls.blockers(*probes_, false), std::vector<TimerStartBlocker>{});
  EXPECT_EQ(commands::to_string(B::browser_unsupported), "browser_unsupported");
  EXPECT_FALSE(platform::kNativeTabSampler);
}

TEST_F(TaskCapture, BlockersKeepTheTimerStopped) {
  managed_team({.managed = true, .require_screenshots = true, .require_activity_counts = true});
  consent(true, false, false);
  probes_->set_screen_capture_allowed(false);
  EXPECT_EQ(*start(),
            (TimerStartPermissions{{B::screen_recording, B::activity_counts_consent}, std::nullopt}));
  EXPECT_FALSE(control_->current_activity_timer(auth_->epoch()));
}

TEST_F(TaskCapture, StartTimeOfAResume) {
  managed_team();
  const std::int64_t now = clock_.now_unix_ms();
  const struct {
    std::optional<std::int64_t> resume;
    std::int64_t expected;
  } cases[] = {{std::nullopt, now},          {0, now},  {-5, now}, {now + 1, now},
               {now - 90'000, now - 90'000}, {now, now}};
  for (const auto& c : cases) {
    auto started = start(kTask, c.resume);
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(*started, (TimerStartPermissions{{}, c.expected}));
    ASSERT_TRUE(stop());
  }
}

TEST_F(TaskCapture, OneTimerAtATime) {
  managed_team();
  const auto first = clock_.now_unix_ms() - 5000;
  ASSERT_TRUE(start(kTask, first));
  const auto generation = control_->activity_timer_generation();
  clock_.advance(3s);
  EXPECT_EQ(*start(kTask), (TimerStartPermissions{{}, first}));  // the first start is kept
  EXPECT_EQ(control_->activity_timer_generation(), generation);
  EXPECT_EQ(start(kOtherTask).error(), "another task timer is running");

  EXPECT_EQ(stop({.task_id = kOtherTask}).error(), "another task timer is running");
  EXPECT_TRUE(control_->current_activity_timer(auth_->epoch()));
  EXPECT_TRUE(stop({.task_id = kTask}));
  EXPECT_FALSE(control_->current_activity_timer(auth_->epoch()));
}

TEST_F(TaskCapture, StopEndsWithinItsSpan) {
  managed_team();
  const std::int64_t now = clock_.now_unix_ms();
  auto idle = stop();
  ASSERT_TRUE(idle) << idle.error();
  EXPECT_EQ(idle->ended_at_ms, now);
  EXPECT_EQ(idle->total_active_s, 0);
  const auto generation = control_->activity_timer_generation();
  ASSERT_TRUE(stop());
  EXPECT_EQ(control_->activity_timer_generation(), generation + 1);

  EXPECT_EQ(stop({.started_at_ms = now - 1000, .stop_requested_at_ms = now - 5000})->ended_at_ms, now - 1000);
  EXPECT_EQ(stop({.started_at_ms = now - 1000, .stop_requested_at_ms = now + 5000})->ended_at_ms, now);
  EXPECT_EQ(stop({.started_at_ms = now - 1000, .stop_requested_at_ms = now - 400})->ended_at_ms, now - 400);

  // A start of -1 ms counts from second -1, which holds this row.
  ASSERT_TRUE(capture().db->insert_activity_sample({.ts = -1, .app_name = "Edge", .duration_s = 1}));
  EXPECT_EQ(stop({.started_at_ms = -1, .stop_requested_at_ms = 0})->total_active_s, 1);
}

TEST_F(TaskCapture, AStopDuringTheProbesTurnsTheStartAway) {
  managed_team({.managed = true, .require_screenshots = true});
  consent(true, false, false);
  hooked_->on_screen_check = [this] { ASSERT_TRUE(stop()); };
  EXPECT_EQ(*start(), kPolicyUnavailable);
  EXPECT_FALSE(control_->current_activity_timer(auth_->epoch()));

  hooked_->on_screen_check = [this] { settings_->settings.lock()->screenshot_consented = false; };
  EXPECT_EQ(*start(), kPolicyUnavailable);

  consent(true, false, false);
  hooked_->on_screen_check = [this] { ASSERT_TRUE(auth_->clear(auth_->epoch())); };
  EXPECT_EQ(start().error(), "session changed");
}

// The check refreshes the policy of the capture's epoch through the service before it decides.
class RecordingEvents final : public util::EventSink {
 public:
  void emit(std::string_view name, const nlohmann::ordered_json& payload) override {
    std::lock_guard lock(mutex_);
    seen_.push_back(std::string(name) + ":" + payload.dump());
  }
  std::vector<std::string> seen() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> seen_;
};

TEST_F(TaskCapture, CheckRefreshesThePolicyFirst) {
  support::FakeService service;
  RecordingEvents events;
  state_.events = &events;
  auth_->set_personal(false);
  auth::Session session{
      .access_token = "a",
      .refresh_token = "r",
      .view = {.business_id = kTeam, .user_id = kUser, .workspaces = {{kTeam, "T", "team", "member"}}},
      .backend_url = service.base_url()};
  ASSERT_TRUE(auth_->store(auth_->epoch(), session));
  const nlohmann::json counts_required{
      {"managed", true}, {"screenshot_interval_s", 60}, {"require_activity_counts", true}};
  service.respond_once("GET", "/v1/policy", support::FakeResponse::json(200, counts_required));
  service.respond_once("GET", "/v1/policy", support::FakeResponse::json(200, counts_required));
  service.respond_once("GET", "/v1/policy", support::FakeResponse::json(503, {{"error", "down"}}));
  const std::string updated = "capture-policy-updated:null";

  auto checked = commands::check_timer_start_permissions(state_, me_);
  ASSERT_TRUE(checked) << checked.error();
  EXPECT_EQ(*checked, (TimerStartPermissions{{B::activity_counts_consent}, std::nullopt}));
  EXPECT_EQ(events.seen(), std::vector<std::string>{updated});

  clock_.advance(10s);  // the same policy again: no event
  EXPECT_EQ(*commands::check_timer_start_permissions(state_, me_),
            (TimerStartPermissions{{B::activity_counts_consent}, std::nullopt}));
  EXPECT_EQ(events.seen().size(), 1u);
  EXPECT_FALSE(control_->current_activity_timer(auth_->epoch()));

  clock_.advance(10s);  // a failed refresh: unavailable, still no event
  EXPECT_EQ(*commands::check_timer_start_permissions(state_, me_), kPolicyUnavailable);
  EXPECT_EQ(events.seen().size(), 1u);

  // The identity moves while the service answers: the event goes out and the check fails.
  service.respond_with("GET", "/v1/policy", [this](const support::RecordedRequest&) {
    (void)auth_->clear(auth_->epoch());
    return support::FakeResponse::json(503, {{"error", "down"}});
  });
  EXPECT_EQ(commands::check_timer_start_permissions(state_, me_).error(), "session changed");
  EXPECT_EQ(events.seen().size(), 2u);
  EXPECT_EQ(service.requests("GET", "/v1/policy").size(), 4u);
}

TEST_F(TaskCapture, RecordersFollowTheTimer) {
  managed_team();
  show("Editor", "notes.txt");
  seconds(3);
  const auto c = capture();
  EXPECT_TRUE(rows(c).empty());  // no timer, nothing recorded

  auto started = start();
  ASSERT_TRUE(started) << started.error();
  seconds(10);
  auto stopped = stop();
  ASSERT_TRUE(stopped) << stopped.error();
  const auto recorded = rows(c);
  ASSERT_FALSE(recorded.empty());
  std::int64_t total = 0;
  for (const auto& row : recorded) total += row.duration_s;
  EXPECT_GE(total, 8);
  EXPECT_EQ(stopped->total_active_s, total);

  seconds(10);
  EXPECT_EQ(rows(c).size(), recorded.size());  // nothing after the stop
}

}  // namespace
