#pragma once
// The sync thread's world: a FakeService as the hosted service, a real session holder and capture
// store in a temporary directory on a fake clock, settings with a device id, a TrackerControl, a
// SyncStatus and an event sink that records what it is given.
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "auth/auth_state.h"
#include "settings/settings_state.h"
#include "storage/capture_store.h"
#include "support/fake_service.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "sync/sync_context.h"
#include "trackers/key_count_gate.h"
#include "trackers/tracker_control.h"
#include "util/clock.h"
#include "util/event_sink.h"

namespace testing_sync {

inline constexpr const char* kUser = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
inline constexpr const char* kTeam = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
inline constexpr const char* kOther = "11111111-2222-4333-8444-555555555555";
inline constexpr const char* kDevice = "installation-device";

class RecordingSink final : public util::EventSink {
 public:
  void emit(std::string_view name, const nlohmann::ordered_json& payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(name), payload);
  }
  std::vector<std::pair<std::string, nlohmann::ordered_json>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, nlohmann::ordered_json>> events_;
};

// A file that passes the upload's WebP test.
inline std::string webp_bytes(std::size_t size = 64) {
  std::string bytes = std::string("RIFF") + std::string(4, '\x10') + "WEBPVP8 ";
  bytes.resize(size, 'w');
  return bytes;
}

struct SyncWorld {
  SyncWorld() {
    settings::Settings local;
    local.device_id = kDevice;
    settings = std::make_shared<settings::SettingsState>(dir.path() / "settings.json", local);
  }

  auth::Session session(std::optional<std::string> business_id = kTeam) const {
    return {.access_token = "a0",
            .refresh_token = "r0",
            .view = {.email = "a@example.com",
                     .business_id = std::move(business_id),
                     .user_id = kUser,
                     .workspaces = {{kTeam, "Team", "team", "member"}, {kOther, "Home", "family", "owner"}}},
            .backend_url = service.base_url()};
  }
  void sign_in(std::optional<std::string> business_id = kTeam) {
    auth->set_personal(false);
    if (!auth->store(auth->epoch(), session(std::move(business_id))))
      throw std::runtime_error("sign-in failed");
    clock.advance(std::chrono::seconds(2));
  }
  void confirm_policy() {
    tracker->policy_stamp_epoch = auth->epoch();
    tracker->policy_confirmed_at = clock.now_unix();
  }

  storage::Capture capture() {
    auto current = captures->try_current();
    if (!current || !*current) throw std::runtime_error("no capture");
    return **current;
  }
  storage::Db& db() { return *capture().db; }
  std::filesystem::path db_path() { return capture().directory() / "data.db"; }

  // `n` pending activity rows, written in one statement (a commit per row would take seconds).
  void add_activity(int n) {
    if (n <= 0) return;
    support::SqliteProbe(db_path()).exec(
        "INSERT INTO activity_sample (ts, app_name, window_title, pid, duration_s, client_uuid, updated_at, "
        "synced) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(n - 1) +
        ") SELECT 1700000000 + i, 'Editor', 'main.cpp - project', 4242, 1, lower(hex(randomblob(16))), "
        "1700000000, 0 FROM n");
  }
  // A screenshot row in the capture's folder; `bytes` empty leaves the file out.
  std::string add_screenshot(const std::string& name, const std::string& bytes = webp_bytes()) {
    auto folder = capture().screenshots_dir;
    std::filesystem::create_directories(folder);
    if (!bytes.empty()) std::ofstream(folder / name, std::ios::binary) << bytes;
    if (!db().insert_screenshot({.ts = 1'700'000'000, .file_path = (folder / name).string()}))
      throw std::runtime_error("insert failed");
    return db().pending_screenshots(-1)->back().client_uuid;
  }
  std::int64_t pending() { return *db().pending_count(); }

  syncing::SyncContext ctx() {
    return {.events = &events,
            .store = captures,
            .status = status,
            .settings = settings,
            .tracker = tracker,
            .auth = auth,
            .clock = &clock,
            .batch_timeout = std::chrono::milliseconds(1500)};
  }

  support::FakeService service;
  support::TempDir dir;
  util::FakeClock clock;
  trackers::KeyCountGate gate{clock};
  std::shared_ptr<auth::AuthState> auth =
      auth::AuthState::load(dir.path() / "session.json", false, service.base_url(),
                            {.clock = &clock,
                             .hosted_backend = [] { return false; },
                             .on_identity_change = gate.identity_listener()});
  std::shared_ptr<storage::CaptureStore> captures = std::make_shared<storage::CaptureStore>(
      dir.path(), auth, storage::CaptureStoreOptions{.clock = &clock});
  std::shared_ptr<trackers::TrackerControl> tracker = std::make_shared<trackers::TrackerControl>(
      trackers::TrackerControlOptions{.clock = &clock, .key_gate = &gate});
  std::shared_ptr<settings::SettingsState> settings;
  std::shared_ptr<syncing::SyncStatus> status = std::make_shared<syncing::SyncStatus>();
  RecordingSink events;
};

}  // namespace testing_sync
