#include <gtest/gtest.h>

#include <fstream>
#include <future>

#include "storage/sidecar.h"
#include "storage/store_health.h"
#include "support/sqlite_probe.h"
#include "util/atomic_file.h"

#include "storage/capture_paths.h"
#include "storage/capture_store.h"
#include "support/temp_dir.h"
#include "trackers/key_count_gate.h"
#include "util/crypto.h"

namespace {

namespace fs = std::filesystem;
using storage::Db;

constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t kDay = 86'400;
constexpr const char* kUser = "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b";

TEST(CaptureRetention, ParsesOnlyPlainDecimals) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> days;
  };
  const Case cases[] = {{"7", 7},
                        {"+7", 7},
                        {"0", 0},
                        {"007", 7},
                        {"7\n", std::nullopt},
                        {" 7", std::nullopt},
                        {"", std::nullopt},
                        {"+", std::nullopt},
                        {"-1", std::nullopt},
                        {"1.5", std::nullopt},
                        {"18446744073709551615", UINT64_MAX},
                        {"18446744073709551616", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(storage::parse_retention_days(c.text), c.days) << c.text;
}

TEST(CaptureRetention, CutoffSaturates) {
  EXPECT_EQ(storage::retention_cutoff(kNow, 30), kNow - 30 * kDay);
  EXPECT_EQ(storage::retention_cutoff(kNow, 0), kNow - kDay);  // at least one day
  EXPECT_EQ(storage::retention_cutoff(kNow, UINT64_MAX), kNow - INT64_MAX);
  EXPECT_EQ(storage::retention_cutoff(0, UINT64_MAX / 2), -INT64_MAX);
}

// Capture directories with one old and one recent screenshot each, pruned by their own retention.
class CapturePrune : public ::testing::Test {
 protected:
  fs::path root() const { return dir_.path() / "captures"; }
  fs::path workspace(const std::string& business, const std::string& user = kUser) const {
    return root() / "workspaces" / util::sha256_hex("https://api.example.test") / user / business;
  }

  // A store holding screenshots taken `ages` days ago (plus one hour), with their files.
  void populate(const fs::path& dir, std::vector<std::int64_t> ages) {
    fs::create_directories(dir / "screenshots");
    auto db = Db::open(dir / "data.db");
    ASSERT_TRUE(db) << db.error().text();
    for (auto age : ages) {
      auto file = dir / "screenshots" / (std::to_string(age) + ".webp");
      std::ofstream(file) << "RIFF";
      ASSERT_TRUE((*db)->insert_screenshot({.ts = kNow - age * kDay - 3600, .file_path = file.string()}));
    }
  }
  void write(const fs::path& file, std::string_view text) { std::ofstream(file) << text; }

  // Ages (days) of the screenshots whose files are left.
  std::vector<std::int64_t> left(const fs::path& dir) {
    std::vector<std::int64_t> ages;
    for (auto age : {1, 2, 5, 10, 40, 100})
      if (fs::exists(dir / "screenshots" / (std::to_string(age) + ".webp"))) ages.push_back(age);
    return ages;
  }

  std::shared_ptr<auth::AuthState> personal_auth() {
    return auth::AuthState::load(dir_.path() / "session.json", true, "https://api.example.test",
                                 {.clock = &clock_,
                                  .hosted_backend = [] { return false; },
                                  .on_identity_change = gate_.identity_listener()});
  }

  void prune(std::uint64_t default_days) {
    storage::CaptureStore store(dir_.path(), personal_auth(), {.clock = &clock_});
    store.prune_screenshots(default_days);
  }

  support::TempDir dir_;
  util::FakeClock clock_{kNow * 1000};
  trackers::KeyCountGate gate_{clock_};
};

TEST_F(CapturePrune, EachDirectoryByItsOwnRetention) {
  const std::vector<std::int64_t> all{1, 2, 5, 10, 40, 100};
  auto personal = root() / "personal";
  auto by_file = workspace("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  auto zero = workspace("11111111-2222-4333-8444-555555555555");
  auto with_break = workspace("22222222-2222-4333-8444-555555555555");
  auto family_override = workspace("33333333-2222-4333-8444-555555555555");
  auto family_own = workspace("44444444-2222-4333-8444-555555555555");
  auto not_uuid = workspace("not-a-workspace");
  auto no_store = workspace("55555555-2222-4333-8444-555555555555");
  for (const auto& dir : {personal, by_file, zero, with_break, family_override, family_own, not_uuid})
    populate(dir, all);
  fs::create_directories(no_store / "screenshots");
  write(no_store / "screenshots" / "100.webp", "RIFF");

  write(by_file / "retention-days", "+5");
  write(by_file / "policy.json", R"({"managed":true,"screenshot_retention_days":90})");
  write(zero / "retention-days", "0");
  write(with_break / "retention-days", "7\n");
  write(with_break / "policy.json", R"({"managed":true,"screenshot_retention_days":3})");
  write(family_override / "policy.json",
        R"({"managed":true,"kind":"family","allow_employee_override":true,"screenshot_retention_days":90})");
  write(family_own / "policy.json", R"({"managed":true,"kind":"family","screenshot_retention_days":2})");

  prune(30);

  EXPECT_EQ(left(personal), (std::vector<std::int64_t>{1, 2, 5, 10}));
  EXPECT_EQ(left(by_file), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(left(zero), (std::vector<std::int64_t>{}));  // "0" counts as one day; every shot is older
  EXPECT_EQ(left(with_break), (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(left(family_override), (std::vector<std::int64_t>{1, 2, 5, 10}));
  EXPECT_EQ(left(family_own), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(left(not_uuid), all);
  EXPECT_EQ(left(no_store), (std::vector<std::int64_t>{100}));
  EXPECT_FALSE(fs::exists(no_store / "data.db"));
}

TEST_F(CapturePrune, UnreadableStoreIsSkippedAndLogged) {
  auto broken = workspace("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  fs::create_directories(broken);
  write(broken / "data.db", std::string(4096, 'x'));
  populate(root() / "personal", {1, 40});

  testing::internal::CaptureStderr();
  prune(30);
  auto log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.rfind("[cleanup] could not open capture database for retention: ", 0), 0u) << log;
  EXPECT_EQ(left(root() / "personal"), (std::vector<std::int64_t>{1}));
}

// A store found damaged, or with a salvage still to do, waits for the next opening as it is: the
// pass neither prunes nor opens it (an opening would checkpoint its WAL into the damaged file).
TEST_F(CapturePrune, AStoreAwaitingItsSetAsideIsLeftAsItIs) {
  const auto personal = root() / "personal";
  for (const auto* side : {".damaged", ".salvage-pending"}) {
    SCOPED_TRACE(side);
    fs::remove_all(root());
    populate(personal, {1, 40});
    const auto store = personal / "data.db";
    std::ofstream(storage::sidecar(store, side)) << "x";
    const auto before = util::read_file(store);
    prune(30);
    EXPECT_EQ(*util::read_file(store), *before);
    EXPECT_FALSE(fs::exists(storage::sidecar(store, "-wal")));
    EXPECT_EQ(left(personal), (std::vector<std::int64_t>{1, 40}));
  }
}

TEST_F(CapturePrune, SymbolicLinksAreNotFollowed) {
  auto real = dir_.path() / "elsewhere";
  populate(real, {40});
  fs::create_directories(workspace("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d").parent_path());
  fs::create_directory_symlink(real, workspace("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));
  fs::create_directories(root() / "personal");
  fs::create_symlink(real / "data.db", root() / "personal" / "data.db");

  prune(30);
  EXPECT_EQ(left(real), (std::vector<std::int64_t>{40}));
}

// The pass claims only the directory whose store it opens, and reads the retention under its lock
// without keeping it: a writer of another store, and a change of the retention, go on meanwhile.
TEST_F(CapturePrune, APausedPassHoldsUpNoWriterOfAnotherStore) {
  using namespace std::chrono_literals;
  const auto other = workspace("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
  populate(other, {1, 40});
  std::promise<void> held, release;
  auto released = release.get_future().share();
  storage::CaptureStoreOptions options{.clock = &clock_};
  options.pruning = [&](const fs::path& dir) {
    if (dir != other) return;
    held.set_value();
    released.wait();
  };
  storage::CaptureStore store(dir_.path(), personal_auth(), std::move(options));
  ASSERT_TRUE(store.try_current());

  auto pass = std::async(std::launch::async, [&] { store.prune_screenshots(30); });
  ASSERT_EQ(held.get_future().wait_for(10s), std::future_status::ready) << "the pass never reached the store";
  auto writer = std::async(std::launch::async, [&] {
    auto current = store.try_current();
    if (!current || !*current) return false;
    const auto& capture = **current;
    return capture.db->insert_activity_sample({.ts = kNow, .app_name = "Editor", .duration_s = 1}).ok() &&
           store.remember_retention(capture, 7).ok();
  });
  const bool went_on = writer.wait_for(10s) == std::future_status::ready;
  release.set_value();
  pass.wait();
  EXPECT_TRUE(went_on) << "the writer waited for the pass";
  EXPECT_TRUE(writer.get());
  EXPECT_EQ(left(other), (std::vector<std::int64_t>{1}));
}

// Only one opener is on a store's files at a time: an opening that comes while the retention pass
// has the store open waits for the pass to end, and a pass that comes while the opening sets a
// damaged store aside or salvages it waits for that, then prunes the salvaged store.
class CaptureOpeners : public CapturePrune {
 protected:
  // A damaged personal store with a recent and an old screenshot, and a capture store whose
  // openings run `hold` when the pass opens the store and when the opening reaches `step`.
  void start(storage::RecoveryStep step, bool hold_pass) {
    store_.reset();
    fs::remove_all(root());
    populate(personal(), {1, 40});
    // The pass finds the store whole; the damage is found while the pass is on it.
    auto mark_damaged = [this] {
      ASSERT_TRUE(util::write_file_atomic(storage::StoreHealth::mark_of(personal() / "data.db"), "damaged"));
    };
    if (!hold_pass) mark_damaged();
    held_ = {};
    release_ = {};
    released_ = release_.get_future().share();
    auto hold = [this] {
      held_.set_value();
      released_.wait();
    };
    storage::CaptureStoreOptions options{.clock = &clock_};
    options.open_db = [=](const fs::path& path) {
      return Db::open_or_recover(path, {.on_recovery_step = [=](storage::RecoveryStep reached) {
                                   if (!hold_pass && reached == step) hold();
                                 }});
    };
    options.open_for_retention = [=](const fs::path& path) {
      if (hold_pass) {
        mark_damaged();
        hold();
      }
      return Db::open(path);
    };
    store_ = std::make_unique<storage::CaptureStore>(dir_.path(), personal_auth(), std::move(options));
  }

  fs::path personal() const { return root() / "personal"; }

  // The salvaged store holds the recent screenshot only, and is whole.
  void expect_pruned_and_salvaged(const storage::Capture& capture) {
    EXPECT_EQ(left(personal()), (std::vector<std::int64_t>{1}));
    EXPECT_EQ(*capture.db->screenshot_count_between(0, kNow), 1);
    EXPECT_EQ(support::SqliteProbe(personal() / "data.db").texts("PRAGMA integrity_check"),
              std::vector<std::string>{"ok"});
    EXPECT_TRUE(fs::exists(storage::sidecar(personal() / "data.db", ".corrupt")));
  }

  std::unique_ptr<storage::CaptureStore> store_;
  std::promise<void> held_, release_;
  std::shared_future<void> released_;
};

TEST_F(CaptureOpeners, WhoeverComesSecondWaitsForTheFirst) {
  using namespace std::chrono_literals;
  using storage::RecoveryStep;
  struct Case {
    RecoveryStep step;
    bool pass_first;
  };
  for (auto c : {Case{RecoveryStep::recorded, true}, Case{RecoveryStep::recorded, false},
                 Case{RecoveryStep::set_aside, false}, Case{RecoveryStep::copied, false}}) {
    SCOPED_TRACE(testing::Message() << "step " << static_cast<int>(c.step)
                                    << (c.pass_first ? ", pass first" : ""));
    start(c.step, c.pass_first);
    testing::internal::CaptureStderr();
    auto run_pass = [&] { store_->prune_screenshots(30); };
    auto run_opening = [&] { return store_->try_current(); };
    std::future<void> pass;
    std::future<util::Result<std::optional<storage::Capture>>> opening;
    if (c.pass_first) {
      pass = std::async(std::launch::async, run_pass);
      ASSERT_EQ(held_.get_future().wait_for(10s), std::future_status::ready) << "the hold was never reached";
      opening = std::async(std::launch::async, run_opening);
      EXPECT_EQ(opening.wait_for(500ms), std::future_status::timeout)
          << "the store was set aside under the pass";
    } else {
      opening = std::async(std::launch::async, run_opening);
      ASSERT_EQ(held_.get_future().wait_for(10s), std::future_status::ready) << "the hold was never reached";
      pass = std::async(std::launch::async, run_pass);
      EXPECT_EQ(pass.wait_for(500ms), std::future_status::timeout) << "the pass went on meanwhile";
    }
    release_.set_value();
    pass.wait();
    auto capture = opening.get();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(capture && *capture);
    expect_pruned_and_salvaged(**capture);
  }
}

}  // namespace
