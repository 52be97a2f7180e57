#include "shell/bridge_message.h"

#include <gtest/gtest.h>

#include "util/bounded_json.h"

namespace {

// "args" holds `inner` nested arrays; with the message and "args" that is inner + 2 levels.
std::string call_nested(std::size_t inner) {
  return R"({"secret":"s","id":7,"cmd":"ping","args":{"a":)" + std::string(inner, '[') +
         std::string(inner, ']') + "}}";
}

}  // namespace

TEST(BridgeMessage, ReadsACallFromThePage) {
  const auto message = shell::parse_bridge_message(R"({"secret":"s","id":7,"cmd":"ping","args":{"x":[1]}})");
  ASSERT_TRUE(message);
  EXPECT_EQ(message->secret, "s");
  EXPECT_EQ(message->id, 7);
  EXPECT_EQ(message->cmd, "ping");
  EXPECT_EQ(message->args, (nlohmann::ordered_json{{"x", {1}}}));
  EXPECT_FALSE(message->too_deep);
}

TEST(BridgeMessage, RefusesWhatIsNotACall) {
  for (const char* text :
       {"", "[]", "not json", R"({"id":7,"cmd":"ping","args":{}})",
        R"({"secret":"s","id":"7","cmd":"ping","args":{}})", R"({"secret":"s","id":7,"cmd":1,"args":{}})",
        R"({"secret":"s","id":7,"cmd":"ping"})", R"({"secret":"s","id":7,"cmd":"ping","args":[]})"})
    EXPECT_FALSE(shell::parse_bridge_message(text)) << text;
}

TEST(BridgeMessage, MarksACallNestedTooDeepWithoutKeepingItsArguments) {
  for (std::size_t inner : {255u, 50'000u}) {
    const auto message = shell::parse_bridge_message(call_nested(inner));
    ASSERT_TRUE(message) << inner;
    EXPECT_TRUE(message->too_deep);
    EXPECT_EQ(message->id, 7) << "the refusal goes back to the call that was made";
    EXPECT_EQ(message->args, nlohmann::ordered_json::object());
  }
  const auto deepest_allowed = shell::parse_bridge_message(call_nested(util::kMaxJsonNesting - 2));
  ASSERT_TRUE(deepest_allowed);
  EXPECT_FALSE(deepest_allowed->too_deep);
  EXPECT_EQ(util::too_deep_text(), "invalid request: nested deeper than 256 levels");
}
