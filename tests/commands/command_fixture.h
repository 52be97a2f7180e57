#pragma once
// The managed state of a running application over a temporary profile, with fake probes and a
// private key-count gate, and the local-data, export and settings commands registered on it.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <string>

#include "commands/app_state.h"
#include "commands/dispatcher.h"
#include "commands/export_commands.h"
#include "commands/local_data_commands.h"
#include "commands/settings_commands.h"
#include "platform/fake/fake_probes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "trackers/key_count_gate.h"
#include "util/clock.h"

namespace support {

inline constexpr const char* kBackend = "https://api.example.test";
inline constexpr const char* kUser = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
inline constexpr const char* kTeam = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
inline constexpr const char* kFamily = "11111111-2222-4333-8444-555555555555";

// A session of kUser with a team and a family workspace, `business` selected.
inline auth::Session workspace_session(std::optional<std::string> business) {
  return {.access_token = "a",
          .refresh_token = "r",
          .view = {.business_id = std::move(business),
                   .user_id = kUser,
                   .workspaces = {{kTeam, "Team", "team", "member"}, {kFamily, "Home", "family", "owner"}}},
          .backend_url = kBackend};
}

class CommandFixture : public ::testing::Test {
 protected:
  // `personal`: start in personal mode; `open_db`: how the capture store opens stores.
  void start(
      bool personal, settings::Settings loaded = {},
      std::function<storage::DbResult<storage::Db::Handle>(const std::filesystem::path&)> open_db = {}) {
    loaded.local_only = personal;
    state_.app_data_dir = dir_.path();
    state_.auth = auth::AuthState::load(dir_.path() / "session.json", personal, kBackend,
                                        {.clock = &clock_,
                                         .hosted_backend = [] { return false; },
                                         .on_identity_change = gate_.identity_listener()});
    state_.captures = std::make_shared<storage::CaptureStore>(
        dir_.path(), state_.auth,
        storage::CaptureStoreOptions{.clock = &clock_, .open_db = std::move(open_db)});
    state_.settings = std::make_shared<settings::SettingsState>(dir_.path() / "settings.json", loaded);
    state_.control = std::make_shared<trackers::TrackerControl>(
        trackers::TrackerControlOptions{.clock = &clock_, .key_gate = &gate_});
    state_.probes = probes_;
    state_.pool = &pool_;
    commands::register_local_data_commands(dispatcher_, state_);
    commands::register_export_commands(dispatcher_, state_);
    commands::register_settings_commands(dispatcher_, state_);
  }

  void sign_in(std::optional<std::string> business) {
    ASSERT_TRUE(state_.auth->store(state_.auth->epoch(), workspace_session(std::move(business))));
  }

  // The current capture; fails the test when there is none.
  storage::Capture capture() {
    auto current = state_.captures->try_current();
    EXPECT_TRUE(current && *current) << (current ? "no capture" : current.error());
    return current && *current ? **current : storage::Capture{};
  }

  commands::Answer call(const std::string& name,
                        nlohmann::ordered_json args = nlohmann::ordered_json::object()) {
    std::promise<commands::Answer> answer;
    commands::CommandCall call{name, std::move(args),
                               [&](commands::Answer a) { answer.set_value(std::move(a)); }};
    EXPECT_TRUE(dispatcher_.dispatch(call)) << name;
    return answer.get_future().get();
  }
  // The value of a call that must succeed.
  nlohmann::ordered_json value(const std::string& name,
                               nlohmann::ordered_json args = nlohmann::ordered_json::object()) {
    auto answer = call(name, std::move(args));
    EXPECT_TRUE(answer) << name << ": " << (answer ? "" : answer.error());
    return answer ? answer.value() : nlohmann::ordered_json();
  }
  // The error text of a call that must fail.
  std::string error(const std::string& name, nlohmann::ordered_json args = nlohmann::ordered_json::object()) {
    auto answer = call(name, std::move(args));
    EXPECT_FALSE(answer) << name << " answered " << (answer ? answer.value().dump() : "");
    return answer ? std::string() : answer.error();
  }

  support::TempDir dir_;
  // Launch at login writes below XDG_CONFIG_HOME: keep it inside the profile.
  support::ScopedEnv config_home_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
  util::FakeClock clock_{1'700'000'000'000};
  trackers::KeyCountGate gate_{clock_};
  std::shared_ptr<platform::FakeProbes> probes_ = std::make_shared<platform::FakeProbes>();
  util::WorkerPool pool_{2};
  util::WorkerPool long_lane_{4};
  util::WorkerPool turn_lane_{1};
  commands::Dispatcher dispatcher_{pool_, long_lane_, turn_lane_};
  commands::AppState state_;
};

}  // namespace support
