#include "util/read_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ReadFile, ReadsSmallFilesAndRefusesWhatWouldThrowOrWait) {
  support::TempDir dir;
  std::ofstream(dir.path() / "entry") << "0123456789";
  fs::create_symlink("/proc/self/pagemap", dir.path() / "pagemap");  // read() fails there
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);       // no writer: a read would wait
  fs::create_directory(dir.path() / "folder");

  EXPECT_EQ(*util::read_small_file(dir.path() / "entry", 10), "0123456789");
  EXPECT_EQ(*util::read_file_start(dir.path() / "entry", 4), "0123");
  EXPECT_EQ(*util::read_file_start(dir.path() / "entry", 100), "0123456789");
  EXPECT_EQ(*util::read_file_start(dir.path() / "entry", 0), "");
  // Files of /proc tell a size of 0 and are read all the same.
  const auto comm = util::read_small_file("/proc/self/comm", 64);
  ASSERT_TRUE(comm) << comm.error();
  EXPECT_TRUE(comm->ends_with('\n'));

  const struct {
    fs::path path;
    std::string error;
  } refused[] = {
      {dir.path() / "entry", "larger than 9 bytes"},
      {dir.path() / "pagemap", "cannot read " + (dir.path() / "pagemap").string()},
      {dir.path() / "fifo", "not a regular file"},
      {dir.path() / "folder", "not a regular file"},
      {dir.path() / "missing", "No such file or directory"},
  };
  for (const auto& c : refused) {
    const auto read = util::read_small_file(c.path, 9);
    ASSERT_FALSE(read) << c.path;
    EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
  }
  EXPECT_FALSE(util::read_file_start(dir.path() / "fifo", 4));
}

}  // namespace
