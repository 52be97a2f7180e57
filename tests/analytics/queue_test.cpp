#include "analytics/queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "support/temp_dir.h"
#include "util/atomic_file.h"
#include "util/uuid.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::vector<fs::path> json_files(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == ".json") files.push_back(entry.path());
  return files;
}

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
}

}  // namespace

TEST(AnalyticsQueue, WritesOneCompactFileNamedByARandomUuid) {
  support::TempDir app_data;
  const auto dir = analytics::queue_dir_in(app_data.path());
  EXPECT_EQ(dir, app_data.path() / "analytics-queue-v2");

  const nlohmann::json event = {{"eventName", "app_started"}, {"systemProps", {{"isDebug", false}}}};
  analytics::enqueue(dir, event);  // creates the folder

  const auto files = json_files(dir);
  ASSERT_EQ(files.size(), 1u);
  const auto uuid = util::Uuid::parse(files[0].stem().string());
  ASSERT_TRUE(uuid);
  EXPECT_EQ(uuid->version(), 4);
  EXPECT_EQ(uuid->str(), files[0].stem().string());
  EXPECT_EQ(*util::read_file(files[0]), R"({"eventName":"app_started","systemProps":{"isDebug":false}})");
}

TEST(AnalyticsQueue, AtTheCapTheOldestFileMakesRoom) {
  support::TempDir app_data;
  const auto dir = analytics::queue_dir_in(app_data.path());
  for (int i = 0; i < 50; ++i) analytics::enqueue(dir, i);
  // Write times decide age: make the file holding 7 the oldest, whatever the listing order.
  auto files = json_files(dir);
  const auto now = fs::file_time_type::clock::now();
  for (const auto& file : files) {
    const int value = nlohmann::json::parse(*util::read_file(file)).get<int>();
    fs::last_write_time(file, now - (value == 7 ? 1h : 1min));
  }
  // Neither of these belongs to the queue, so neither counts nor goes.
  write(dir / "OTHER.JSON", "{}");
  write(dir / "notes", "{}");

  testing::internal::CaptureStderr();
  analytics::enqueue(dir, "newest");
  const auto log = testing::internal::GetCapturedStderr();

  EXPECT_EQ(json_files(dir).size(), 50u);
  std::vector<nlohmann::json> values;
  for (const auto& file : json_files(dir)) values.push_back(nlohmann::json::parse(*util::read_file(file)));
  EXPECT_EQ(std::count(values.begin(), values.end(), 7), 0);
  EXPECT_EQ(std::count(values.begin(), values.end(), "newest"), 1);
  EXPECT_TRUE(fs::exists(dir / "OTHER.JSON"));
  EXPECT_TRUE(fs::exists(dir / "notes"));
  const std::string warning = "[analytics] queue full (50); dropped oldest event\n";
  EXPECT_EQ(log, warning);
}

TEST(AnalyticsQueue, EventsThatCannotBeWrittenAreDroppedWithAWarning) {
  support::TempDir app_data;
  write(app_data.path() / "blocker", "");
  const auto dir = analytics::queue_dir_in(app_data.path());

  testing::internal::CaptureStderr();
  analytics::enqueue(app_data.path() / "blocker" / "analytics-queue-v2", 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[analytics] queue dir create failed; event dropped\n");

  testing::internal::CaptureStderr();
  analytics::enqueue(dir, nlohmann::json{{"locale", "\xff"}});  // not UTF-8: JSON cannot carry it
  EXPECT_TRUE(testing::internal::GetCapturedStderr().starts_with("[analytics] event serialize failed: "));
  EXPECT_FALSE(fs::exists(dir));
}

TEST(AnalyticsQueue, ReadingSkipsAndDeletesFilesThatAreNotJson) {
  support::TempDir app_data;
  const auto dir = analytics::queue_dir_in(app_data.path());
  EXPECT_TRUE(analytics::read_queue(dir).empty());  // no folder yet

  fs::create_directories(dir);
  write(dir / "broken.json", "{\"eventName\":");
  write(dir / "empty.json", "");
  write(dir / "number.json", "42");
  write(dir / "UPPER.JSON", "{}");
  write(dir / "plain", "{}");

  testing::internal::CaptureStderr();
  const auto queued = analytics::read_queue(dir);
  const auto log = testing::internal::GetCapturedStderr();

  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].path, dir / "number.json");
  EXPECT_EQ(queued[0].event, 42);
  EXPECT_FALSE(fs::exists(dir / "broken.json"));
  EXPECT_FALSE(fs::exists(dir / "empty.json"));
  EXPECT_TRUE(fs::exists(dir / "number.json"));  // read, not consumed
  EXPECT_TRUE(fs::exists(dir / "UPPER.JSON"));
  EXPECT_TRUE(fs::exists(dir / "plain"));
  EXPECT_NE(log.find("[analytics] dropped unreadable queue file broken.json: not JSON"), std::string::npos);
  EXPECT_NE(log.find("[analytics] dropped unreadable queue file empty.json: not JSON"), std::string::npos);
}
