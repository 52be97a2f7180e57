#include "util/encoded_json.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(EncodedJson, PrependsIntoItsHeadroomAndBeyondIt) {
  struct Case {
    std::size_t headroom;
    std::string head;
  };
  for (const auto& c : {Case{16, "{\"id\":1,"}, Case{4, "{\"id\":12345,\"ok\":true,"}, Case{0, "["}}) {
    util::EncodedJson text(c.headroom);
    text.append("\"v\":2");
    text.prepend(c.head);
    text.append("}");
    EXPECT_EQ(text.text(), c.head + "\"v\":2}") << "headroom " << c.headroom;
  }
}

TEST(EncodedJson, KeepsEveryByteAcrossGrowthPastHugePagesAndMoves) {
  util::EncodedJson text(64);
  std::string expected;
  for (int i = 0; expected.size() < (5u << 20); ++i) {
    const std::string piece = "{\"ts\":" + std::to_string(i) + ",\"app_name\":\"Editor\"},";
    text.append(piece);
    expected += piece;
  }
  text.prepend("[");
  util::EncodedJson moved = std::move(text);
  EXPECT_TRUE(text.text().empty());
  ASSERT_EQ(moved.text().size(), expected.size() + 1);
  EXPECT_TRUE(moved.text() == "[" + expected);
  text = std::move(moved);
  EXPECT_EQ(text.text().substr(0, 8), "[{\"ts\":0");
}

}  // namespace
