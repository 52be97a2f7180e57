// The page's memory through the dispatcher: values kept by name until forgotten, and a bound that
// refuses what does not fit without losing what was kept.
#include "commands/page_memory.h"

#include <gtest/gtest.h>

#include <future>

namespace {

using json = nlohmann::ordered_json;

struct PageMemoryTest : ::testing::Test {
  util::WorkerPool pool{1};
  commands::Dispatcher dispatcher{pool};
  PageMemoryTest() { commands::register_page_memory_commands(dispatcher); }

  commands::Answer call(const std::string& name, json args) {
    std::promise<commands::Answer> answer;
    commands::CommandCall call{name, std::move(args),
                               [&](commands::Answer a) { answer.set_value(std::move(a)); }};
    EXPECT_TRUE(dispatcher.dispatch(call));
    return answer.get_future().get();
  }
  json all() { return call("page_memory_get", json::object()).value(); }
};

TEST_F(PageMemoryTest, KeepsReplacesAndForgetsByName) {
  EXPECT_EQ(all(), json::object());
  ASSERT_TRUE(call("page_memory_put", {{"name", "notice"}, {"value", "dismissed"}}));
  ASSERT_TRUE(call("page_memory_put", {{"name", "draft"}, {"value", {{"message", "Hi"}, {"kind", "bug"}}}}));
  ASSERT_TRUE(call("page_memory_put", {{"name", "notice"}, {"value", "shown"}}));
  EXPECT_EQ(all(), json({{"notice", "shown"}, {"draft", {{"message", "Hi"}, {"kind", "bug"}}}}));
  ASSERT_TRUE(call("page_memory_put", {{"name", "draft"}, {"value", nullptr}}));
  ASSERT_TRUE(call("page_memory_put", {{"name", "never kept"}}));
  EXPECT_EQ(all(), json({{"notice", "shown"}}));
}

TEST_F(PageMemoryTest, RefusesWhatDoesNotFitAndKeepsWhatItHad) {
  const std::string half(commands::PageMemory::kMaxBytes / 2, 'x');
  ASSERT_TRUE(call("page_memory_put", {{"name", "a"}, {"value", half}}));
  auto refused = call("page_memory_put", {{"name", "b"}, {"value", half}});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("does not fit"), std::string::npos);
  EXPECT_EQ(all(), json({{"a", half}}));
  // Replacing a value frees its old size first.
  EXPECT_TRUE(call("page_memory_put", {{"name", "a"}, {"value", half + "y"}}));
  EXPECT_TRUE(call("page_memory_put", {{"name", "a"}, {"value", nullptr}}));
  EXPECT_TRUE(call("page_memory_put", {{"name", "b"}, {"value", half}}));
}

// Names count against the bound as much as values: many long names with tiny values are refused
// once their JSON text would pass it.
TEST_F(PageMemoryTest, NamesCountAgainstTheBound) {
  int kept = 0;
  for (int i = 0; i < 700; ++i) {
    std::string name = std::to_string(i);
    name.resize(commands::PageMemory::kMaxNameBytes, 'n');
    if (!call("page_memory_put", {{"name", name}, {"value", 1}})) break;
    ++kept;
  }
  EXPECT_LT(kept, 700);
  EXPECT_LE(all().dump().size(), commands::PageMemory::kMaxBytes);
  EXPECT_GT(all().dump().size(), commands::PageMemory::kMaxBytes - 200) << "the bound is used up to its end";
}

TEST_F(PageMemoryTest, RefusesBadNamesAndArguments) {
  EXPECT_FALSE(call("page_memory_put", {{"name", ""}, {"value", 1}}));
  EXPECT_FALSE(call("page_memory_put", {{"name", std::string(101, 'n')}, {"value", 1}}));
  EXPECT_FALSE(call("page_memory_put", {{"value", 1}}));
  EXPECT_FALSE(call("page_memory_put", {{"name", 7}, {"value", 1}}));
  EXPECT_EQ(all(), json::object());
}

}  // namespace
