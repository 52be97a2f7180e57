#include "platform/active_window.h"

#include <gtest/gtest.h>

#include "platform/fake/fake_probes.h"

namespace platform {
namespace {

TEST(TrimWhiteSpace, TrimsUnicodeWhiteSpaceAtBothEnds) {
  struct Case {
    std::string_view text;
    std::string_view trimmed;
  };
  const Case cases[] = {
      {"  Report \t\n", "Report"},
      {"\xC2\xA0\xE3\x80\x80Inbox\xE2\x80\x83", "Inbox"},  // no-break, ideographic and em spaces
      {"a  b", "a  b"},
      {" \t ", ""},
      {"", ""},
      {"\xE2\x80\x8B"
       "x",
       "\xE2\x80\x8B"
       "x"},                 // zero-width space is not white space
      {"x \xFF", "x \xFF"},  // a broken byte ends the trimming
  };
  for (const Case& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

TEST(ActiveWindow, TrimsTheTitleAndDropsAnEmptyOne) {
  FakeProbes probes;
  EXPECT_FALSE(active_window(probes));

  probes.set_front_window(FrontWindow{.app_name = "Editor", .title = "  notes.txt  ", .pid = 7});
  auto window = active_window(probes);
  ASSERT_TRUE(window);
  EXPECT_EQ(window->app_name, "Editor");
  EXPECT_EQ(window->title, "notes.txt");
  EXPECT_EQ(window->pid, 7u);

  probes.set_front_window(FrontWindow{.app_name = "Editor", .title = " \t", .pid = 7});
  EXPECT_EQ(active_window(probes)->title, std::nullopt);
}

// A window chooses its names and title, and they go into every row of its time.
TEST(ActiveWindow, KeepsNamesAndTitleWithinTheirBoundsWholeCharacters) {
  FakeProbes probes;
  std::string huge = "\xC3\xA9";  // é, two bytes
  while (huge.size() < (1u << 20)) huge += huge;
  probes.set_front_window(FrontWindow{.app_name = "x" + huge, .title = "  " + huge, .instance = huge});
  const auto window = active_window(probes);
  ASSERT_TRUE(window);
  // Compared as truths: a failure would print a megabyte.
  EXPECT_TRUE(window->app_name == "x" + huge.substr(0, kMaxWindowNameBytes - 2)) << window->app_name.size();
  EXPECT_TRUE(window->instance == huge.substr(0, kMaxWindowNameBytes)) << window->instance.size();
  EXPECT_TRUE(window->title == huge.substr(0, kMaxWindowTitleBytes)) << window->title->size();
  for (const std::string& name : window->other_names) EXPECT_LE(name.size(), kMaxWindowNameBytes);
}

TEST(FakeProbes, KeyCounterWrapsPastZeroAndCapturesAreRecorded) {
  FakeProbes probes;
  EXPECT_EQ(probes.key_down_count(), 1u);
  probes.set_key_down_count(0xFFFFFFFE);
  probes.press_keys(3);
  EXPECT_EQ(probes.key_down_count(), 2u) << "0 means no counter, so the wrap skips it";

  probes.set_displays({{.info = {.name = "A"}, .image = solid_image(2, 1)},
                       {.info = {.name = "B"}, .image = util::err("monitor capture failed")}});
  const auto displays = probes.displays();
  ASSERT_EQ(displays->size(), 2u);
  EXPECT_EQ(probes.capture_display((*displays)[0])->pixels,
            (std::vector<std::uint8_t>{0x33, 0x66, 0x99, 0xFF, 0x33, 0x66, 0x99, 0xFF}));
  EXPECT_EQ(probes.capture_display((*displays)[1]).error(), "monitor capture failed");
  EXPECT_EQ(probes.captured_displays(), (std::vector<std::string>{"A", "B"}));

  probes.fail_window_list("no windows");
  EXPECT_EQ(probes.windows().error(), "no windows");
  probes.set_windows({{.info = {.id = 9}, .image = solid_image(1, 1)}});
  EXPECT_TRUE(probes.capture_window(9).ok());
  EXPECT_EQ(probes.capture_window(10).error(), "window not found");
  EXPECT_EQ(probes.captured_windows(), (std::vector<std::uint64_t>{9, 10}));
}

}  // namespace
}  // namespace platform
