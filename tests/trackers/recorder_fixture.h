#pragma once
// A recorder's world for tests: a fake desktop and clock, a real AuthState and a real capture store
// on disk, a TrackerControl and its own key-count gate. Starts in personal mode, not paused.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "auth/auth_state.h"
#include "platform/fake/fake_probes.h"
#include "storage/capture_store.h"
#include "support/temp_dir.h"
#include "trackers/activity_tracker.h"
#include "trackers/keystroke_counter.h"
#include "trackers/tracker_control.h"

namespace trackers_test {

using namespace std::chrono_literals;
using trackers::KeyCountGate;

inline constexpr const char* kBackend = "https://api.example.test";
inline constexpr const char* kUser = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
inline constexpr const char* kTeam = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

class RecorderFixture : public ::testing::Test {
 protected:
  RecorderFixture() {
    gate_.set_counter_source([probes = probes_] { return probes->key_down_count(); });
    gate_.set(KeyCountGate::kEnabledBit, true);  // what the settings would do
    control_->paused = false;
  }

  // Signs in to a "team" workspace (task-timer mode); the policy is confirmed now.
  void sign_in_team() {
    auth_->set_personal(false);
    auth::Session session{
        .access_token = "a",
        .refresh_token = "r",
        .view = {.business_id = kTeam, .user_id = kUser, .workspaces = {{kTeam, "Team", "team", "member"}}},
        .backend_url = kBackend};
    ASSERT_TRUE(auth_->store(auth_->epoch(), session));
    confirm_policy();
  }
  void confirm_policy() {
    control_->policy_stamp_epoch = auth_->epoch();
    control_->policy_confirmed_at = clock_.now_unix();
  }
  // Starts a timer the way the gate's own transition does, without the flushes.
  void run_timer_directly(const std::string& task) {
    control_->timer.lock()->replace(trackers::ActivityTimer{task, auth_->epoch(), clock_.now_unix_ms()},
                                    clock_.now_unix());
  }

  storage::Capture capture() {
    auto current = captures_->try_current();
    EXPECT_TRUE(current && *current);
    return current && *current ? **current : storage::Capture{};
  }
  static std::vector<storage::ActivitySample> rows(const storage::Capture& capture) {
    auto all = capture.db->activity_between(std::numeric_limits<std::int64_t>::min(),
                                            std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(all);
    return all ? *all : std::vector<storage::ActivitySample>{};
  }
  static std::vector<storage::KeystrokeBucket> buckets(const storage::Capture& capture) {
    auto all = capture.db->keystrokes_between(std::numeric_limits<std::int64_t>::min(),
                                              std::numeric_limits<std::int64_t>::max());
    EXPECT_TRUE(all);
    return all ? *all : std::vector<storage::KeystrokeBucket>{};
  }

  void show(std::string app, std::optional<std::string> title, std::uint64_t pid = 4242) {
    probes_->set_front_window(platform::FrontWindow{std::move(app), std::move(title), pid});
  }
  // Whole seconds of the activity thread; returns the time of the first.
  std::int64_t seconds(int count) {
    const auto first = clock_.now_unix() + 1;
    for (int i = 0; i < count; ++i) {
      clock_.advance(1s);
      trackers::activity_tick(context_);
    }
    return first;
  }
  void keystroke_sample() {
    clock_.advance(15s);
    trackers::keystroke_tick(context_);
  }
  std::uint64_t gate_bits() const { return gate_.gate(); }

  support::TempDir dir_;
  util::FakeClock clock_{1'700'000'000'000};
  KeyCountGate gate_{clock_};
  std::shared_ptr<platform::FakeProbes> probes_ = std::make_shared<platform::FakeProbes>();
  std::shared_ptr<auth::AuthState> auth_ =
      auth::AuthState::load(dir_.path() / "session.json", /*personal=*/true, kBackend,
                            {.clock = &clock_,
                             .hosted_backend = [] { return false; },
                             .on_identity_change = gate_.identity_listener()});
  // While set, the capture's store cannot be opened, as over a disk quota.
  bool store_refused_ = false;
  std::shared_ptr<storage::CaptureStore> captures_ = std::make_shared<storage::CaptureStore>(
      dir_.path(), auth_,
      storage::CaptureStoreOptions{.clock = &clock_, .open_db = [this](const std::filesystem::path& path) {
                                     if (store_refused_)
                                       return storage::DbResult<storage::Db::Handle>(storage::DbError::sqlite(
                                           SQLITE_IOERR_WRITE, "disk I/O error", EDQUOT));
                                     return storage::Db::open_or_recover(path);
                                   }});
  std::shared_ptr<trackers::TrackerControl> control_ = std::make_shared<trackers::TrackerControl>(
      trackers::TrackerControlOptions{.clock = &clock_, .key_gate = &gate_});
  trackers::RecorderContext context_{auth_, captures_, control_, probes_};
};

}  // namespace trackers_test
