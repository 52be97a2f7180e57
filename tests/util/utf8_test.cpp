#include "util/utf8.h"

#include <gtest/gtest.h>

TEST(Utf8Lossy, ReplacesEachMaximalIllFormedSubpart) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC0\xAF", fffd + fffd},                        // overlong lead byte
      {"x\xE2\x82", "x" + fffd},                        // truncated at the end
      {"\xE2\x82z", fffd + "z"},                        // truncated in the middle
      {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xF0\x9F\x98"
       "A",
       fffd + "A"},
      {std::string("nul\0ok", 6), std::string("nul\0ok", 6)},
  };
  for (const auto& c : cases) EXPECT_EQ(util::utf8_lossy(c.in), c.out) << c.in;
}

TEST(Utf8SequenceLength, CountsOnlyWholeWellFormedSequences) {
  const struct {
    std::string text;
    std::size_t length;
  } cases[] = {
      {"", 0},
      {"ab", 1},
      {"\xC3\xA9x", 2},
      {"\xE2\x82\xAC", 3},
      {"\xF0\x9F\x98\x80", 4},
      {"\xE2\x82", 0},          // cut short
      {"\x80", 0},              // continuation byte first
      {"\xC0\xAF", 0},          // overlong
      {"\xED\xA0\x80", 0},      // surrogate
      {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(util::utf8_sequence_length(c.text), c.length) << c.text;
}

TEST(Utf8Prefix, CutsBeforeACharacterThatDoesNotFit) {
  const std::string text = "a\xC3\xA9\xE2\x82\xAC";  // a é €: bytes 1, 2, 3
  const struct {
    std::size_t max_bytes;
    std::string out;
  } cases[] = {{0, ""}, {1, "a"}, {2, "a"}, {3, "a\xC3\xA9"}, {5, "a\xC3\xA9"}, {6, text}, {100, text}};
  for (const auto& c : cases) EXPECT_EQ(util::utf8_prefix(text, c.max_bytes), c.out) << c.max_bytes;
}
