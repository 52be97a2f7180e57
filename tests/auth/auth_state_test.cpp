#include "auth/auth_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "auth/session_file.h"
#include "obs/telemetry.h"
#include "support/temp_dir.h"
#include "trackers/key_count_gate.h"
#include "util/atomic_file.h"

using trackers::KeyCountGate;

namespace {

constexpr const char* kBackend = "https://api.example.test";
constexpr const char* kUserId = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";

auth::Session session_for(std::optional<std::string> business_id,
                          std::vector<auth::Workspace> workspaces = {{"b1", "Team", "team", "member"}}) {
  return {.access_token = "access",
          .refresh_token = "refresh",
          .view = {.email = "a@example.com",
                   .business_id = std::move(business_id),
                   .user_id = kUserId,
                   .workspaces = std::move(workspaces)},
          .backend_url = kBackend};
}

struct AuthStateTest : ::testing::Test {
  AuthStateTest() { obs::TELEMETRY_ALLOWED = false; }
  ~AuthStateTest() override { obs::TELEMETRY_ALLOWED = false; }

  std::shared_ptr<auth::AuthState> load(bool personal = false, std::string_view backend = kBackend) {
    return auth::AuthState::load(path, personal, backend,
                                 {.clock = &clock,
                                  .hosted_backend = [this] { return hosted; },
                                  .on_identity_change = gate.identity_listener()});
  }
  void fill_gate() {
    for (auto bit : {KeyCountGate::kEnabledBit, KeyCountGate::kScopeBit, KeyCountGate::kFreshBit})
      gate.set(bit, true);
  }
  // Makes the next session write fail: the temporary file's place is taken by a directory.
  void block_writes() { std::filesystem::create_directories(path.parent_path() / "session.tmp" / "x"); }
  void unblock_writes() { std::filesystem::remove_all(path.parent_path() / "session.tmp"); }

  support::TempDir dir;
  std::filesystem::path path = dir.path() / "session.json";
  util::FakeClock clock{1'700'000'000'500};
  KeyCountGate gate{clock};
  bool hosted = true;
};

}  // namespace

TEST_F(AuthStateTest, LoadRules) {
  auto with_user = [](std::string user_id, std::string backend = kBackend) {
    auto session = session_for("b1");
    session.view.user_id = std::move(user_id);
    session.backend_url = std::move(backend);
    return session;
  };
  struct Case {
    const char* name;
    std::optional<auth::Session> stored;
    bool personal;
    bool hosted;
    bool kept;
    bool telemetry;
  };
  const Case cases[] = {
      {"matching session", session_for("b1"), false, true, true, true},
      {"other backend", session_for("b1"), false, false, true, false},
      {"no workspace", session_for(std::nullopt), false, true, true, false},
      {"braced user id", with_user(std::string("{") + kUserId + "}"), false, true, true, true},
      {"user id not a UUID", with_user("user-1"), false, true, false, false},
      {"empty user id", with_user(""), false, true, false, false},
      {"backend with trailing slash", with_user(kUserId, std::string(kBackend) + "/"), false, true, false,
       false},
      {"personal mode", session_for("b1"), true, true, false, false},
      {"signed out", std::nullopt, false, true, false, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(auth::write_session_file(path, c.stored));
    auto before = *util::read_file(path);
    hosted = c.hosted;
    auto state = load(c.personal);
    EXPECT_EQ(state->session().has_value(), c.kept) << c.name;
    EXPECT_EQ(obs::TELEMETRY_ALLOWED.load(), c.telemetry) << c.name;
    EXPECT_EQ(state->epoch(), 0u);
    EXPECT_EQ(state->capture_identity().changed_at, 1'700'000'001u) << c.name;
    EXPECT_EQ(*util::read_file(path), before) << c.name << ": the file is never rewritten at load";
  }
  std::filesystem::remove(path);
  EXPECT_FALSE(load()->session());
  { std::ofstream(path) << "{not json"; }
  EXPECT_FALSE(load()->session());
}

TEST_F(AuthStateTest, EveryIdentityChangeRaisesTheEpochAndStalesOldWork) {
  auto state = load();
  fill_gate();
  auto start = state->epoch();
  clock.advance(std::chrono::seconds(10));

  ASSERT_TRUE(state->store(start, session_for("b1")));
  EXPECT_EQ(state->epoch(), start + 1);
  EXPECT_EQ(state->capture_identity().changed_at, 1'700'000'011u);
  EXPECT_EQ(gate.gate(), KeyCountGate::kEnabledBit | KeyCountGate::kScopeBit);  // fresh bit cleared

  // Choosing the same workspace again is still an identity change.
  fill_gate();
  ASSERT_TRUE(state->store_if(state->epoch(), session_for("b1"), [] { return util::Status(); }));
  EXPECT_EQ(state->epoch(), start + 2);
  EXPECT_EQ(gate.gate() & KeyCountGate::kFreshBit, 0u);

  bool ran = false;
  auto stale = state->when_current(start, [&] { ran = true; });
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), "session changed");
  EXPECT_FALSE(ran);
  auto current = state->when_current(state->epoch(), [] { return 7; });
  ASSERT_TRUE(current);
  EXPECT_EQ(*current, 7);

  // A token refresh is not an identity change.
  auto epoch = state->epoch();
  auto changed_at = state->capture_identity().changed_at;
  clock.advance(std::chrono::seconds(5));
  ASSERT_TRUE(state->update_tokens(epoch, "access2", "refresh2"));
  EXPECT_EQ(state->epoch(), epoch);
  EXPECT_EQ(state->capture_identity().changed_at, changed_at);
  EXPECT_TRUE(state->when_current(epoch, [] {}));
  EXPECT_EQ(auth::read_session_file(path)->access_token, "access2");

  // Setting personal mode to the value it has changes nothing, not even the gate.
  fill_gate();
  state->set_personal(false);
  EXPECT_EQ(state->epoch(), epoch);
  EXPECT_EQ(gate.gate(), KeyCountGate::kFull);
}

TEST_F(AuthStateTest, RefusedChangesLeaveEverythingAsItWas) {
  auto state = load();
  ASSERT_TRUE(state->store(0, session_for("b1")));
  auto epoch = state->epoch();
  auto file = *util::read_file(path);

  EXPECT_EQ(state->store(epoch - 1, session_for("b2")).error(), "session changed");
  EXPECT_EQ(state->clear(epoch - 1).error(), "session changed");  // a sign-out of an older client
  EXPECT_EQ(state->update_tokens(epoch - 1, "x", "y").error(), "session changed");
  auto refused = state->store_if(epoch, session_for("b2"), [] {
    return util::Status(util::err("stop the task timer before changing workspaces"));
  });
  EXPECT_EQ(refused.error(), "stop the task timer before changing workspaces");
  block_writes();
  EXPECT_FALSE(state->store(epoch, session_for("b2")));
  unblock_writes();

  EXPECT_EQ(state->epoch(), epoch);
  EXPECT_EQ(state->session()->view.business_id, "b1");
  EXPECT_EQ(*util::read_file(path), file);
  EXPECT_TRUE(obs::TELEMETRY_ALLOWED);

  state->set_personal(true);
  EXPECT_EQ(state->store(state->epoch(), session_for("b2")).error(), "session changed");
  EXPECT_EQ(state->update_tokens(state->epoch(), "x", "y").error(), "session changed");

  std::filesystem::remove(path);
  auto fresh = load();
  EXPECT_EQ(fresh->update_tokens(0, "x", "y").error(), "not logged in");
}

TEST_F(AuthStateTest, UnwrittenSignOutHidesTheSessionUntilWritten) {
  auto state = load();
  ASSERT_TRUE(state->store(0, session_for("b1")));
  block_writes();
  auto failed = state->clear(state->epoch());
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.error(), "session changed");
  EXPECT_EQ(state->epoch(), 2u);
  EXPECT_FALSE(state->session());
  EXPECT_FALSE(state->session_at(2));
  EXPECT_FALSE(state->capture_identity().identity);
  EXPECT_TRUE(state->session_view());  // the interface still shows the account
  EXPECT_FALSE(obs::TELEMETRY_ALLOWED);
  state->set_personal(true);
  state->set_personal(false);
  EXPECT_FALSE(obs::TELEMETRY_ALLOWED) << "the hidden session must not turn telemetry back on";

  unblock_writes();
  ASSERT_TRUE(state->clear(state->epoch()));
  EXPECT_FALSE(state->session_view());
  EXPECT_EQ(*util::read_file(path), "null");
  EXPECT_FALSE(load()->session());
}

TEST_F(AuthStateTest, TelemetryFollowsTheVisibleWorkspaceSession) {
  auto state = load();
  EXPECT_FALSE(obs::TELEMETRY_ALLOWED);
  ASSERT_TRUE(state->store(0, session_for(std::nullopt)));
  EXPECT_FALSE(obs::TELEMETRY_ALLOWED);
  ASSERT_TRUE(state->store(1, session_for("b1")));
  EXPECT_TRUE(obs::TELEMETRY_ALLOWED);
  state->set_personal(true);
  EXPECT_FALSE(obs::TELEMETRY_ALLOWED);
  state->set_personal(false);
  EXPECT_TRUE(obs::TELEMETRY_ALLOWED);
  EXPECT_TRUE(state->session());  // the same session is visible again
  ASSERT_TRUE(state->clear(state->epoch()));
  EXPECT_FALSE(obs::TELEMETRY_ALLOWED);

  hosted = false;
  auto elsewhere = load();
  ASSERT_TRUE(elsewhere->store(0, session_for("b1")));
  EXPECT_FALSE(obs::TELEMETRY_ALLOWED);
}

TEST_F(AuthStateTest, CaptureIdentityAndWorkspaceKind) {
  const std::pair<std::vector<auth::Workspace>, bool> cases[] = {
      {{{"b1", "T", "team", "member"}}, true},
      {{{"b1", "H", "family", "owner"}}, false},
      {{{"b1", "T", "team", "member"}, {"b1", "H", "family", "owner"}}, false},
      {{{"other", "H", "family", "owner"}}, true},  // the selected id missing from the list
  };
  for (const auto& [workspaces, non_family] : cases) {
    auto state = load();
    ASSERT_TRUE(state->store(0, session_for("b1", workspaces)));
    auto snapshot = state->capture_identity();
    ASSERT_TRUE(snapshot.identity);
    EXPECT_EQ(*snapshot.identity, (auth::CaptureIdentity{kBackend, kUserId, "b1"}));
    EXPECT_EQ(snapshot.non_family_workspace, non_family) << workspaces.size();
  }

  auto state = load();
  ASSERT_TRUE(state->store(0, session_for("b1")));
  state->set_personal(true);
  auto personal = state->capture_identity();
  EXPECT_TRUE(personal.identity);
  EXPECT_TRUE(personal.personal);
  EXPECT_FALSE(personal.non_family_workspace);
  EXPECT_FALSE(state->session());
  EXPECT_FALSE(state->session_view());

  ASSERT_TRUE(auth::write_session_file(path, session_for(std::nullopt)));
  auto no_workspace = load()->capture_identity();
  EXPECT_FALSE(no_workspace.identity);
  EXPECT_FALSE(no_workspace.non_family_workspace);
}

TEST_F(AuthStateTest, PersonalAtStartDropsTheSessionButKeepsTheFile) {
  ASSERT_TRUE(auth::write_session_file(path, session_for("b1")));
  auto state = load(/*personal=*/true);
  state->set_personal(false);
  EXPECT_FALSE(state->session());
  EXPECT_EQ(state->epoch(), 1u);
  EXPECT_TRUE(auth::read_session_file(path));
}

// Work under when_current may wait on a store whose disk does not answer: the readers (the tray on
// the main loop among them) still answer, and a change of identity waits for the work.
TEST_F(AuthStateTest, ReadersAreNotHeldByWorkRunUnderWhenCurrent) {
  auto state = load();
  ASSERT_TRUE(state->store(0, session_for("b1")));
  const auto epoch = state->epoch();
  std::promise<void> entered, release;
  auto work = std::async(std::launch::async, [&] {
    return state->when_current(epoch, [&] {
      entered.set_value();
      release.get_future().wait();
    });
  });
  entered.get_future().wait();
  auto change = std::async(std::launch::async, [&] { return state->store(epoch, session_for("b2")); });
  auto readers = std::async(std::launch::async, [&] {
    EXPECT_EQ(state->epoch(), epoch);
    EXPECT_EQ(state->session()->view.business_id, "b1");
    EXPECT_TRUE(state->session_at(epoch));
    EXPECT_TRUE(state->session_view());
    EXPECT_EQ(state->capture_identity().identity->business_id, "b1");
  });
  const bool answered = readers.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  release.set_value();
  EXPECT_TRUE(answered) << "a reader waited for the work";
  EXPECT_TRUE(work.get());
  EXPECT_TRUE(change.get());
  EXPECT_EQ(state->capture_identity().identity->business_id, "b2");
}
