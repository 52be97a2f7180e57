// The scripts that carry an answer to the page: one for a small answer, a run of chunks for a
// large one, each chunk a JSON string cut between characters, so that the page joins the exact text.
#include "shell/reply_script.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

constexpr std::string_view kNative = "window.__ORVALUNE_NATIVE__.";

// The call a script makes and the array it passes, read as strict JSON (which refuses a string
// that is not well-formed UTF-8 or holds a raw control character).
std::pair<std::string, nlohmann::json> read(std::string_view script) {
  EXPECT_TRUE(script.starts_with(kNative)) << script;
  EXPECT_TRUE(script.ends_with(");")) << script;
  script.remove_prefix(kNative.size());
  script.remove_suffix(2);
  const auto open = script.find('(');
  return {std::string(script.substr(0, open)), nlohmann::json::parse(script.substr(open + 1))};
}

}  // namespace

TEST(ReplyScript, SmallAnswerIsOneReplyWithTheKey) {
  EXPECT_EQ(shell::reply_scripts("k1", 7, true, R"({"a":[1,"x"]})"),
            std::vector<std::string>{R"(window.__ORVALUNE_NATIVE__.reply(["k1", 7, true, {"a":[1,"x"]}]);)"});
  EXPECT_EQ(
      shell::reply_scripts("k1", 8, false, R"("no such file")", 14),
      std::vector<std::string>{R"(window.__ORVALUNE_NATIVE__.reply(["k1", 8, false, "no such file"]);)"});
}

TEST(ReplyScript, LargeAnswerComesApartIntoChunksThatJoinToTheExactText) {
  // Quotes, backslashes, escapes of control characters, two- to four-byte characters and the line
  // and paragraph separators, which JSON allows raw but older script parsers do not.
  const std::string json = "{\"t\":\"a\\\"b\\\\c\\u0000\\n é€😀\u2028\u2029 /\",\"n\":[1,2]}";
  for (bool ok : {true, false}) {
    for (std::size_t chunk = 1; chunk <= 9; ++chunk) {
      const auto scripts = shell::reply_scripts("k1", 42, ok, json, chunk);
      ASSERT_GT(scripts.size(), 1u) << chunk;
      std::string joined;
      for (std::size_t i = 0; i < scripts.size(); ++i) {
        const bool last = i + 1 == scripts.size();
        for (const std::string_view raw :
             std::initializer_list<std::string_view>{"\u2028", "\u2029", {"\0", 1}, "\n"})
          EXPECT_EQ(scripts[i].find(raw), std::string::npos) << chunk << ": " << scripts[i];
        auto [call, args] = read(scripts[i]);
        EXPECT_EQ(call, last ? "end" : "part");
        EXPECT_EQ(args[0], "k1");
        EXPECT_EQ(args[1], 42);
        if (last) {
          EXPECT_EQ(args[2], ok);
        }
        const std::string text = args[last ? 3 : 2];
        EXPECT_LE(text.size(), std::max<std::size_t>(chunk, 4)) << chunk;
        joined += text;
      }
      EXPECT_EQ(joined, json) << chunk;
    }
  }
}
