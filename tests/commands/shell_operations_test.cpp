#include "commands/shell_operations.h"

#include <gtest/gtest.h>

using commands::Answer;
using json = nlohmann::ordered_json;

namespace {

class RecordingPlatform final : public commands::ShellPlatform {
 public:
  util::Status start_window_drag() override {
    ++drags;
    return {};
  }
  void page_ready(bool painted) override { ready_calls.push_back(painted); }
  void pick_folder(const std::string& title, commands::Reply reply) override {
    pending_title = title;
    pending = std::move(reply);
  }
  void message_dialog(const std::string&, const std::string&, const std::string&,
                      const std::vector<std::string>& labels, commands::Reply reply) override {
    reply(json(labels.empty() ? "Ok" : labels.back()));
  }
  util::Status open_url(const std::string& url) override {
    opened.push_back(url);
    return {};
  }
  util::Status restart() override { return util::err("restart failed: test"); }
  void window_control(commands::WindowControl control) override { controls.push_back(control); }
  commands::WindowState window_state() override { return state; }

  int drags = 0;
  std::vector<commands::WindowControl> controls;
  std::vector<bool> ready_calls;  // painted, per call
  std::vector<std::string> opened;
  std::string pending_title;
  commands::Reply pending;
  commands::WindowState state;
};

struct ShellFixture {
  RecordingPlatform platform;
  commands::ShellOperations ops{platform};

  Answer call(const std::string& name, const json& args = json::object(), std::string_view label = "main") {
    std::optional<Answer> answer;
    ops.call(name, args, label, [&](Answer a) { answer.emplace(std::move(a)); });
    EXPECT_TRUE(answer) << name;
    return answer ? *answer : Answer(util::err("no answer"));
  }
};

}  // namespace

TEST(ShellOperations, GrantsOnlyWhatTheInterfaceUsesAndOnlyToMain) {
  ShellFixture f;
  EXPECT_EQ(f.call("plugin:app|version").value(), "1.7.22");
  EXPECT_TRUE(f.call("plugin:window|start_dragging").ok());
  EXPECT_EQ(f.platform.drags, 1);
  EXPECT_TRUE(f.call("plugin:window|page_ready").ok());
  EXPECT_TRUE(f.call("plugin:window|page_ready", {{"painted", true}}).ok());
  EXPECT_TRUE(f.call("plugin:window|page_ready", {{"painted", "yes"}}).ok());
  EXPECT_EQ(f.platform.ready_calls, (std::vector<bool>{false, true, false}));
  for (const char* control :
       {"plugin:window|minimize", "plugin:window|toggle_maximize", "plugin:window|close"})
    EXPECT_TRUE(f.call(control).ok()) << control;
  using enum commands::WindowControl;
  EXPECT_EQ(f.platform.controls, (std::vector{minimize, toggle_maximize, close}));
  f.platform.state = {.button_layout = "close,minimize:", .maximized = true};
  EXPECT_EQ(f.call("plugin:window|state").value(),
            (json{{"layout", "close,minimize:"}, {"maximized", true}}));
  for (const char* refused :
       {"plugin:window|hide", "plugin:window|set_title", "plugin:process|exit", "plugin:fs|read_file",
        "plugin:image|from_path", "plugin:webview|internal_toggle_devtools", "plugin:autostart|enable",
        "plugin:opener|open_path"}) {
    auto answer = f.call(refused);
    ASSERT_FALSE(answer.ok()) << refused;
    EXPECT_EQ(answer.error(), std::string(refused) + " not allowed for window main");
  }
  EXPECT_EQ(f.call("plugin:window|start_dragging", json::object(), "other").error(),
            "plugin:window|start_dragging not allowed for window other");
  EXPECT_EQ(f.platform.drags, 1);
}

TEST(ShellOperations, OpenerScope) {
  ShellFixture f;
  for (const char* allowed :
       {"https://example.com/a?b=c", "http://127.0.0.1:8080/", "mailto:me@example.com", "tel:+4912345"}) {
    EXPECT_TRUE(f.call("plugin:opener|open_url", {{"url", allowed}}).ok()) << allowed;
  }
  for (const char* refused :
       {"ftp://example.com", "file:///etc/passwd", "javascript:alert(1)", "HTTPS://x", ""}) {
    EXPECT_EQ(f.call("plugin:opener|open_url", {{"url", refused}}).error(),
              std::string("not allowed to open url ") + refused);
  }
  EXPECT_EQ(f.platform.opened.size(), 4u);
}

TEST(ShellOperations, DialogsAnswerWhenTheUserDoes) {
  ShellFixture f;
  std::optional<Answer> answer;
  f.ops.call("plugin:dialog|open", {{"title", "Export to"}}, "main",
             [&](Answer a) { answer.emplace(std::move(a)); });
  EXPECT_FALSE(answer);  // still open
  EXPECT_EQ(f.platform.pending_title, "Export to");
  f.platform.pending(json("/tmp/out"));
  EXPECT_EQ(answer->value(), "/tmp/out");
  EXPECT_EQ(f.call("plugin:dialog|message", {{"buttons", {"Later", "Restart"}}}).value(), "Restart");
  EXPECT_EQ(f.call("plugin:process|restart").error(), "restart failed: test");
}
