// A data folder on a file system too full for the salvage of its damaged store: the salvage is
// not begun (nothing fills the file system), the openings are spaced ever further apart, the
// store says why it stopped and how much room is wanted, and the first opening after room is
// made finishes the salvage. A small tmpfs of its own (a mount namespace of this process) is the
// data folder.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "storage/capture_store.h"
#include "storage/free_space.h"
#include "storage/sidecar.h"
#include "storage/store_health.h"
#include "support/sqlite_probe.h"
#include "support/temp_dir.h"
#include "trackers/key_count_gate.h"
#include "util/atomic_file.h"

namespace {

namespace fs = std::filesystem;
using storage::Db;

constexpr std::int64_t kRows = 30000;

class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, "size=32m") != 0)
      GTEST_SKIP() << "needs a mount namespace of its own: " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }

  fs::path personal() const { return dir_.path() / "captures" / "personal"; }
  fs::path store() const { return personal() / "data.db"; }
  std::uint64_t free_now() const { return *storage::free_bytes(dir_.path()); }

  // A damaged store of about 6 MB, and a file that leaves `left` bytes free beside it.
  void fill(std::uint64_t left) {
    fs::create_directories(personal());
    ASSERT_TRUE(Db::open(store()));
    support::SqliteProbe(store()).exec(
        "INSERT INTO activity_sample (ts, app_name, window_title, pid, duration_s, client_uuid, synced, "
        "updated_at) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
        std::to_string(kRows) +
        ") SELECT i, 'Editor', printf('%.150c', 'x') || i, 1, 60, 'a' || i, 0, i FROM n");
    ASSERT_TRUE(util::write_file_atomic(storage::StoreHealth::mark_of(store()), "damaged"));
    const auto free = free_now();
    ASSERT_GT(free, left);
    std::ofstream filler(dir_.path() / "filler", std::ios::binary);
    const std::string block(1 << 16, 'f');
    for (std::uint64_t written = 0; written + block.size() <= free - left; written += block.size())
      filler.write(block.data(), static_cast<std::streamsize>(block.size()));
  }

  support::TempDir dir_;
  bool mounted_ = false;
  util::FakeClock clock_{1'700'000'000'000};
  trackers::KeyCountGate gate_{clock_};
};

TEST_F(FullDisk, TheSalvageWaitsForRoomWithoutFillingTheDisk) {
  fill(4 << 20);  // less than the salvage's copy would take
  const auto free_before = free_now();
  int openings = 0;
  storage::CaptureStoreOptions options{.clock = &clock_};
  options.open_db = [&](const fs::path& path) {
    ++openings;
    return Db::open_or_recover(path);
  };
  auto auth = auth::AuthState::load(dir_.path() / "session.json", true, "https://api.example.test",
                                    {.clock = &clock_,
                                     .hosted_backend = [] { return false; },
                                     .on_identity_change = gate_.identity_listener()});
  storage::CaptureStore captures(dir_.path(), auth, std::move(options));

  testing::internal::CaptureStderr();
  EXPECT_FALSE(captures.try_current());
  const auto log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("not enough free space to salvage"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(storage::sidecar(store(), ".salvage-tmp")));
  EXPECT_GE(free_now() + (64 << 10), free_before);  // the pending record only
  const auto problem = captures.problem();
  ASSERT_TRUE(problem && problem->cause == storage::HoldCause::no_room && problem->room_needed);
  EXPECT_GT(*problem->room_needed, 4u << 20);
  EXPECT_LT(*problem->room_needed, 32u << 20);

  // Tries after 5 s, then 10 s, then 20 s: each refused before anything is written.
  struct Step {
    int advance_s;
    int openings;
  };
  testing::internal::CaptureStderr();
  for (auto step : {Step{4, 1}, Step{1, 2}, Step{9, 2}, Step{1, 3}, Step{19, 3}, Step{1, 4}}) {
    clock_.advance(std::chrono::seconds(step.advance_s));
    EXPECT_FALSE(captures.try_current());
    EXPECT_EQ(openings, step.openings) << "after " << step.advance_s << " s more";
  }
  testing::internal::GetCapturedStderr();
  EXPECT_GE(free_now() + (64 << 10), free_before);

  // Some room made, not enough: the room still wanted shrinks by as much, and nothing is tried.
  const auto wanted = *captures.problem()->room_needed;
  fs::resize_file(dir_.path() / "filler", fs::file_size(dir_.path() / "filler") - (2 << 20));
  EXPECT_FALSE(captures.try_current());
  EXPECT_EQ(openings, 4);
  EXPECT_EQ(captures.problem()->room_needed, wanted - (2u << 20));

  // Room made: the next opening goes ahead at once and salvages every row.
  fs::remove(dir_.path() / "filler");
  testing::internal::CaptureStderr();
  auto capture = captures.try_current();
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(capture && *capture);
  EXPECT_EQ(openings, 5);
  EXPECT_FALSE(captures.problem());
  EXPECT_EQ(support::SqliteProbe(store()).integer("SELECT COUNT(*) FROM activity_sample"), kRows);
}

}  // namespace
