#pragma once
// A recorder's world on a fake clock: a real session holder and capture store in a temporary
// directory, a TrackerControl and scriptable probes. Starts in personal mode, unpaused.
#include <chrono>
#include <memory>

#include "auth/auth_state.h"
#include "platform/fake/fake_probes.h"
#include "storage/capture_store.h"
#include "support/temp_dir.h"
#include "trackers/key_count_gate.h"
#include "trackers/tracker_control.h"
#include "util/clock.h"

namespace support {

inline constexpr const char* kWorldBackend = "https://api.example.test";
inline constexpr const char* kWorldUser = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
inline constexpr const char* kWorldTeam = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
inline constexpr const char* kWorldFamily = "11111111-2222-4333-8444-555555555555";

class CaptureWorld {
 public:
  CaptureWorld() {
    control->paused = false;
    clock.advance(std::chrono::seconds(10));  // past the resume floor and the identity change
  }

  // Signs in to the workspace (kWorldTeam: task-timer mode, kWorldFamily: "family").
  void sign_in(const char* business_id) {
    auth::Session session{.access_token = "a",
                          .refresh_token = "r",
                          .view = {.business_id = business_id,
                                   .user_id = kWorldUser,
                                   .workspaces = {{kWorldTeam, "Team", "team", "member"},
                                                  {kWorldFamily, "Home", "family", "owner"}}},
                          .backend_url = kWorldBackend};
    auth->set_personal(false);
    if (!auth->store(auth->epoch(), std::move(session))) throw std::runtime_error("sign-in failed");
    clock.advance(std::chrono::seconds(10));
  }
  void confirm_policy() {
    control->policy_stamp_epoch = auth->epoch();
    control->policy_confirmed_at = clock.now_unix();
  }
  void start_timer() {
    std::lock_guard update(control->update_lock);
    control->timer.lock()->replace(trackers::ActivityTimer{"task-1", auth->epoch(), clock.now_unix_ms()},
                                   clock.now_unix());
    clock.advance(std::chrono::seconds(2));
  }

  storage::Capture capture() {
    auto current = captures->try_current();
    if (!current || !*current) throw std::runtime_error("no capture");
    return **current;
  }

  TempDir dir;
  util::FakeClock clock;
  trackers::KeyCountGate gate{clock};
  std::shared_ptr<auth::AuthState> auth =
      auth::AuthState::load(dir.path() / "session.json", true, kWorldBackend,
                            {.clock = &clock,
                             .hosted_backend = [] { return false; },
                             .on_identity_change = gate.identity_listener()});
  std::shared_ptr<storage::CaptureStore> captures = std::make_shared<storage::CaptureStore>(
      dir.path(), auth, storage::CaptureStoreOptions{.clock = &clock});
  std::shared_ptr<trackers::TrackerControl> control = std::make_shared<trackers::TrackerControl>(
      trackers::TrackerControlOptions{.clock = &clock, .key_gate = &gate});
  std::shared_ptr<platform::FakeProbes> probes = std::make_shared<platform::FakeProbes>();
};

}  // namespace support
