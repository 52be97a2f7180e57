#include <gtest/gtest.h>

#include <fstream>

#include "storage/db.h"
#include "support/temp_dir.h"

namespace {

using storage::Db;
namespace fs = std::filesystem;

class DbPrune : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Db::open(dir_.path() / "data.db");
    ASSERT_TRUE(opened) << opened.error().text();
    db_ = std::move(*opened);
    fs::create_directory(shots_);
  }

  // A screenshot row and, unless told otherwise, its file.
  fs::path shot(std::int64_t ts, const fs::path& file, bool with_file = true) {
    if (with_file) std::ofstream(file) << "RIFF";
    EXPECT_TRUE(db_->insert_screenshot({.ts = ts, .file_path = file.string()}));
    return file;
  }

  std::vector<std::int64_t> remaining() {
    std::vector<std::int64_t> ts;
    for (const auto& row : *db_->screenshots_between(INT64_MIN, INT64_MAX)) ts.push_back(row.ts);
    return ts;
  }

  support::TempDir dir_;
  fs::path shots_ = dir_.path() / "screenshots";
  Db::Handle db_;
};

TEST_F(DbPrune, DeletesOldFilesAndRowsOfItsOwnDirectoryOnly) {
  auto old_file = shot(100, shots_ / "100_display0_a.webp");
  shot(150, shots_ / "150_display0_gone.webp", /*with_file=*/false);
  auto at_cutoff = shot(200, shots_ / "200_display0_b.webp");
  fs::create_directory(dir_.path() / "elsewhere");
  auto foreign = shot(50, dir_.path() / "elsewhere" / "50.webp");
  auto nested = shot(60, shots_ / "sub" / "60.webp", /*with_file=*/false);

  // Uploaded or not makes no difference.
  auto pending = *db_->pending_screenshots(1);
  ASSERT_TRUE(db_->mark_synced(storage::SyncTable::screenshot, {pending[0].client_uuid}));

  ASSERT_TRUE(db_->prune_screenshots(200, shots_));
  EXPECT_FALSE(fs::exists(old_file));
  EXPECT_TRUE(fs::exists(at_cutoff));
  EXPECT_TRUE(fs::exists(foreign));
  EXPECT_EQ(remaining(), (std::vector<std::int64_t>{50, 60, 200}));
}

TEST_F(DbPrune, DirectoryThatIsNotADirectoryStopsEverything) {
  auto file = shot(100, shots_ / "100.webp");
  auto link = dir_.path() / "linked";
  fs::create_directory_symlink(shots_, link);
  shot(100, link / "100b.webp");
  auto plain_file = dir_.path() / "plain";
  std::ofstream(plain_file) << "x";

  for (const auto& directory : {link, plain_file}) {
    SCOPED_TRACE(directory.filename());
    ASSERT_TRUE(db_->prune_screenshots(1000, directory));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(remaining().size(), 2u);
  }
}

TEST_F(DbPrune, MissingDirectoryStillLetsTheRowsGo) {
  fs::remove_all(shots_);
  shot(100, shots_ / "100.webp", /*with_file=*/false);
  ASSERT_TRUE(db_->prune_screenshots(1000, shots_));
  EXPECT_TRUE(remaining().empty());
}

TEST_F(DbPrune, FileThatCannotBeDeletedKeepsItsRowAndWarnsEachPass) {
  // A non-empty directory under the file's name cannot be removed, even by root.
  auto stuck = shots_ / "100.webp";
  fs::create_directories(stuck / "inside");
  shot(100, stuck, /*with_file=*/false);
  shot(101, shots_ / "101.webp");

  testing::internal::CaptureStderr();
  ASSERT_TRUE(db_->prune_screenshots(1000, shots_));
  ASSERT_TRUE(db_->prune_screenshots(1000, shots_));
  auto log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "[cleanup] screenshot removal will be retried: Directory not empty\n"
            "[cleanup] screenshot removal will be retried: Directory not empty\n");
  EXPECT_EQ(remaining(), std::vector<std::int64_t>{100});
}

}  // namespace
