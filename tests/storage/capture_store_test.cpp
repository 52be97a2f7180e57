#include "storage/capture_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "support/temp_dir.h"
#include "trackers/key_count_gate.h"
#include "util/crypto.h"

namespace {

namespace fs = std::filesystem;
using storage::Capture;
using storage::CaptureStore;

constexpr const char* kBackend = "https://api.example.test";
constexpr const char* kStoreUser = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";
constexpr const char* kTeam = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
constexpr const char* kFamily = "11111111-2222-4333-8444-555555555555";

auth::Session session(std::string user_id, std::optional<std::string> business_id,
                      std::string backend = kBackend) {
  return {.access_token = "a",
          .refresh_token = "r",
          .view = {.business_id = std::move(business_id),
                   .user_id = std::move(user_id),
                   .workspaces = {{kTeam, "Team", "team", "member"}, {kFamily, "Home", "family", "owner"}}},
          .backend_url = std::move(backend)};
}

class CaptureStoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<auth::AuthState> load_auth(bool personal = false) {
    return auth::AuthState::load(dir_.path() / "session.json", personal, kBackend,
                                 {.clock = &clock_,
                                  .hosted_backend = [] { return false; },
                                  .on_identity_change = gate_.identity_listener()});
  }
  void sign_in(auth::Session s) { ASSERT_TRUE(auth_->store(auth_->epoch(), std::move(s))); }

  std::unique_ptr<CaptureStore> make_store(storage::CaptureStoreOptions options = {}) {
    options.clock = &clock_;
    return std::make_unique<CaptureStore>(dir_.path(), auth_, std::move(options));
  }

  Capture current(CaptureStore& store) {
    auto capture = store.try_current();
    EXPECT_TRUE(capture) << capture.error();
    EXPECT_TRUE(capture && *capture);
    return capture && *capture ? **capture : Capture{};
  }

  fs::path root() const { return dir_.path() / "captures"; }
  fs::path workspace_dir(const char* business, std::string backend = kBackend) const {
    return root() / "workspaces" / util::sha256_hex(backend) / kStoreUser / business;
  }

  support::TempDir dir_;
  util::FakeClock clock_{1'700'000'000'000};
  trackers::KeyCountGate gate_{clock_};
  std::shared_ptr<auth::AuthState> auth_ = load_auth();
};

TEST_F(CaptureStoreTest, PersonalModeRecordsWithoutSession) {
  auth_ = load_auth(/*personal=*/true);
  auto store = make_store();
  EXPECT_FALSE(fs::exists(root()));  // nothing is created before the first resolve

  auto capture = current(*store);
  EXPECT_EQ(capture.directory(), root() / "personal");
  EXPECT_EQ(capture.screenshots_dir, root() / "personal" / "screenshots");
  EXPECT_FALSE(capture.business_id);
  EXPECT_FALSE(capture.user_id);
  EXPECT_FALSE(capture.non_family_workspace);
  EXPECT_EQ(capture.epoch, auth_->epoch());
  EXPECT_EQ(capture.changed_at, 1'700'000'001u);
  EXPECT_TRUE(fs::is_regular_file(root() / "personal" / "data.db"));
  EXPECT_FALSE(fs::exists(capture.screenshots_dir));
}

TEST_F(CaptureStoreTest, WorkspaceDirectoryUsesCanonicalIds) {
  auto store = make_store();
  sign_in(session(std::string("{") + kStoreUser + "}", "0A1B2C3D4E5F4A6B8C7D9E0F1A2B3C4D"));
  auto capture = current(*store);
  EXPECT_EQ(capture.directory(), workspace_dir(kTeam));
  EXPECT_EQ(capture.user_id, kStoreUser);
  EXPECT_EQ(capture.business_id, kTeam);
  EXPECT_TRUE(capture.non_family_workspace);

  // The same account and workspace on another service gets a directory of its own.
  sign_in(session(kStoreUser, kTeam, "https://other.example.test"));
  EXPECT_EQ(current(*store).directory(), workspace_dir(kTeam, "https://other.example.test"));

  sign_in(session(kStoreUser, kFamily));
  auto family = current(*store);
  EXPECT_EQ(family.directory(), workspace_dir(kFamily));
  EXPECT_FALSE(family.non_family_workspace);
}

TEST_F(CaptureStoreTest, NothingToRecordWithoutWorkspaceOrSession) {
  auto store = make_store();
  auto none = store->try_current();
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  sign_in(session(kStoreUser, std::nullopt));
  none = store->try_current();
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);

  sign_in(session(kStoreUser, kTeam));
  ASSERT_TRUE(auth_->clear(auth_->epoch()));
  none = store->try_current();
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
  EXPECT_FALSE(fs::exists(root()));
}

TEST_F(CaptureStoreTest, RefusesIdsThatAreNotUuids) {
  struct Case {
    const char* user;
    const char* business;
    const char* error;
  };
  const Case cases[] = {
      {"../../escape", kTeam, "invalid capture user"},
      {"", kTeam, "invalid capture user"},
      {kStoreUser, "../../../../tmp", "invalid capture workspace"},
      {kStoreUser, "", "invalid capture workspace"},
      {"not-a-uuid", "not-a-uuid", "invalid capture user"},
  };
  auto store = make_store();
  testing::internal::CaptureStderr();
  for (const auto& c : cases) {
    sign_in(session(c.user, c.business));
    auto result = store->try_current();
    ASSERT_FALSE(result) << c.user << " " << c.business;
    EXPECT_EQ(result.error(), c.error);
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(root()));
}

TEST_F(CaptureStoreTest, OneOpenStorePerDirectoryForTheWholeRun) {
  int openings = 0;
  auto store = make_store({.open_db = [&](const fs::path& path) {
    ++openings;
    return storage::Db::open(path);
  }});
  sign_in(session(kStoreUser, kTeam));
  auto first = current(*store);
  sign_in(session(kStoreUser, kFamily));
  auto other = current(*store);
  sign_in(session(kStoreUser, kTeam));
  auto again = current(*store);

  EXPECT_EQ(openings, 2);
  EXPECT_EQ(first.db, again.db);
  EXPECT_NE(first.db, other.db);
  EXPECT_NE(first.epoch, again.epoch);
}

TEST_F(CaptureStoreTest, FailedOpeningIsRetriedOnlyAfterFiveSeconds) {
  auth_ = load_auth(/*personal=*/true);
  auto store = make_store();
  fs::create_directories(root());
  std::ofstream(root() / "personal") << "a file where the directory belongs";

  testing::internal::CaptureStderr();
  auto failed = store->try_current();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "capture storage is unavailable");
  auto log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.rfind("[storage] capture storage is unavailable: ", 0), 0u) << log;

  // Still refused while the failure is young, even though the cause is gone; nothing is logged.
  fs::remove(root() / "personal");
  testing::internal::CaptureStderr();
  clock_.advance(std::chrono::milliseconds(4'999));
  failed = store->try_current();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "capture storage is unavailable");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(fs::exists(root() / "personal"));

  clock_.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(current(*store).db);
}

TEST_F(CaptureStoreTest, RepeatedFailureLogsAgainAtEachAttempt) {
  auth_ = load_auth(/*personal=*/true);
  auto store = make_store({.open_db = [](const fs::path&) -> storage::DbResult<storage::Db::Handle> {
    return storage::DbError::sqlite(14, "unable to open database file");
  }});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(store->try_current());
  clock_.advance(std::chrono::seconds(5));
  EXPECT_FALSE(store->try_current());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[storage] capture storage is unavailable: unable to open database file\n"
            "[storage] capture storage is unavailable: unable to open database file\n");
}

TEST_F(CaptureStoreTest, IdentityChangeDuringOpeningGivesNoneButKeepsTheStore) {
  sign_in(session(kStoreUser, kTeam));
  int openings = 0;
  auto store = make_store({.open_db = [&](const fs::path& path) {
    if (++openings == 1) auth_->set_personal(true);
    return storage::Db::open(path);
  }});
  auto moved = store->try_current();
  ASSERT_TRUE(moved);
  EXPECT_FALSE(*moved);

  auth_->set_personal(false);
  auto capture = current(*store);
  EXPECT_EQ(capture.directory(), workspace_dir(kTeam));
  EXPECT_EQ(openings, 1);  // the store opened meanwhile was kept
}

TEST_F(CaptureStoreTest, RememberRetentionWritesOnlyChanges) {
  auth_ = load_auth(/*personal=*/true);
  auto store = make_store();
  auto capture = current(*store);
  auto file = capture.directory() / "retention-days";
  auto inode = [&] {
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0);
    return st.st_ino;
  };

  ASSERT_TRUE(store->remember_retention(capture, 14));
  std::ifstream in(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "14");
  auto written = inode();

  ASSERT_TRUE(store->remember_retention(capture, 14));
  EXPECT_EQ(inode(), written);  // not replaced
  ASSERT_TRUE(store->remember_retention(capture, 7));
  EXPECT_NE(inode(), written);
  EXPECT_FALSE(fs::exists(capture.directory() / "retention-days.tmp"));
}

TEST_F(CaptureStoreTest, PolicyCacheRoundTrip) {
  auth_ = load_auth(/*personal=*/true);
  auto store = make_store();
  auto capture = current(*store);
  EXPECT_FALSE(capture.cached_policy());

  storage::Policy policy{.managed = true,
                         .screenshot_interval_s = 120,
                         .kind = "team",
                         .screenshot_skip_apps = std::vector<std::string>{"Vault", "Chat"},
                         .require_screenshots = true};
  ASSERT_TRUE(capture.cache_policy(policy));
  EXPECT_EQ(capture.cached_policy(), policy);
  std::ifstream in(capture.directory() / "policy.json");
  std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find("\"browser_domain_only\":null"), std::string::npos) << text;

  std::ofstream(capture.directory() / "policy.json") << "{\"managed\": null}";
  EXPECT_FALSE(capture.cached_policy());
}

TEST_F(CaptureStoreTest, FailedPolicyCacheLeavesNoTemporaryFile) {
  auth_ = load_auth(/*personal=*/true);
  auto store = make_store();
  auto capture = current(*store);
  fs::create_directories(capture.directory() / "policy.json" / "occupied");

  EXPECT_FALSE(capture.cache_policy(storage::Policy{.managed = true}));
  EXPECT_TRUE(fs::is_directory(capture.directory() / "policy.json" / "occupied"));
  int temporaries = 0;
  for (const auto& entry : fs::directory_iterator(capture.directory()))
    temporaries +=
        entry.path().filename().string().starts_with("policy.") && entry.path().extension() == ".tmp";
  EXPECT_EQ(temporaries, 0);
}

}  // namespace

namespace {

TEST_F(CaptureStoreTest, ConcurrentResolversShareOneOpening) {
  std::atomic<int> openings = 0;
  auto store = make_store({.open_db = [&](const fs::path& path) {
    ++openings;
    return storage::Db::open(path);
  }});
  sign_in(session(kStoreUser, kTeam));
  std::vector<storage::Db::Handle> seen(6);
  {
    std::vector<std::jthread> threads;
    for (auto& db : seen)
      threads.emplace_back([&] {
        auto capture = store->try_current();
        if (capture && *capture) db = (*capture)->db;
      });
  }
  EXPECT_EQ(openings, 1);
  for (const auto& db : seen) EXPECT_EQ(db, seen.front());
  EXPECT_TRUE(seen.front());
}

}  // namespace
