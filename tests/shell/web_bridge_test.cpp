// The bridge to a real web view on the app's page: a large answer goes out in chunks and arrives
// whole and exact, an answer and an event sent meanwhile keep the order the page relies on, page
// script cannot pass anything off as an answer, and a sandboxed child frame reaches no command.
#include "shell/web_bridge.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include "shell/gtk_loop.h"
#include "shell/gtk_platform.h"
#include "shell/main_window.h"
#include "shell/reply_script.h"
#include "support/page_probe.h"
#include "support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The GTK loop, counting what is posted to it: a test can wait until a worker's answer is queued.
class CountingLoop final : public util::TaskLoop {
 public:
  void post(std::function<void()> task) override {
    loop_.post(std::move(task));
    ++posts_;
  }
  void quit(int exit_code) override { loop_.quit(exit_code); }
  int run() override { return loop_.run(); }
  int posts() const { return posts_; }

 private:
  shell::GtkLoop loop_;
  std::atomic<int> posts_ = 0;
};

// The window on the app's page with the bridge over a dispatcher of the test's own commands.
struct Stage {
  support::TempDir dir;
  util::WorkerPool pool{2};
  commands::Dispatcher dispatcher{pool};
  CountingLoop loop;
  platform::WindowModel model;
  std::unique_ptr<shell::MainWindow> window;
  std::unique_ptr<shell::GtkPlatform> platform;
  std::unique_ptr<commands::ShellOperations> operations;
  std::unique_ptr<shell::WebBridge> bridge;
  std::optional<support::PageProbe> probe;

  void open() {
    window = std::make_unique<shell::MainWindow>(model, dir.path() / "web", [] {});
    model.set_backend(window.get());
    platform = std::make_unique<shell::GtkPlatform>(*window, [] { return util::Status(); });
    operations = std::make_unique<commands::ShellOperations>(*platform);
    bridge = std::make_unique<shell::WebBridge>(window->web_view(), loop, dispatcher, *operations);
    probe.emplace(window->web_view(), "probe");
    window->load_start_page();
    model.show();
  }
  ~Stage() {
    probe.reset();
    bridge.reset();
    model.set_backend(nullptr);
  }

  std::string run_in_page(const std::string& promise_script) { return probe->run(promise_script, 120s); }
};

// A JSON answer of a few chunks holding every kind of text a chunk must carry: the first chunk ends
// inside a four-byte character.
std::string large_answer() {
  std::string text(shell::kReplyChunkBytes - std::string_view(R"({"t":")").size() - 1, 'x');
  text += "😀";
  while (text.size() < 3 * shell::kReplyChunkBytes) text += "a\"b\\c\x01\n é€😀\u2028\u2029 </script> ";
  return nlohmann::ordered_json{{"t", text}}.dump();
}

}  // namespace

TEST(WebBridge, LargeAnswerArrivesWholeWhileAnAnswerAndAnEventSentMeanwhileKeepTheirOrder) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs an X display (run under xvfb-run)";
  Stage stage;
  const std::string large = large_answer();
  ASSERT_GE(shell::reply_scripts("k", 1, true, large).size(), 3u);

  // "small" is answered on a worker once let go; "large" on the main thread. Once the large answer
  // is on its way, the small one is queued, then an event.
  std::promise<void> let_go;
  stage.dispatcher.add("small", commands::Kind::async, [gate = let_go.get_future().share()](const auto&) {
    gate.wait();
    return commands::Answer(nlohmann::ordered_json("small"));
  });
  stage.dispatcher.add_encoded("large", commands::Kind::sync, [&](const auto&) {
    stage.loop.post([&] {
      stage.loop.post([&] {
        const int before = stage.loop.posts();
        let_go.set_value();
        for (auto until = Clock::now() + 10s; stage.loop.posts() == before && Clock::now() < until;)
          std::this_thread::sleep_for(1ms);
        stage.bridge->emit("tick", nullptr);
      });
    });
    util::EncodedJson out;
    out.append(large);
    return commands::EncodedAnswer(std::move(out));
  });
  stage.open();

  // Meanwhile page script tries to pass off chunks and answers for any call it might guess.
  const auto seen = stage.run_in_page(R"((async () => {
    const bridge = window.__ORVALUNE__, native = window.__ORVALUNE_NATIVE__;
    const seen = [];
    await bridge.listen("tick", () => seen.push("tick"));
    const forge = () => {
      const guess = "0".repeat(48);
      for (let id = 1; id < 500; id++) {
        native.part([guess, id, "junk"]);
        native.end([guess, id, true, '"forged"']);
        native.reply([id, true, "forged"]);
        native.reply([guess, id, true, "forged"]);
      }
    };
    const small = bridge.invoke("small").then((v) => { seen.push(v); forge(); });
    forge();
    const value = await bridge.invoke("large");
    seen.push("large");
    await small;
    for (let i = 0; i < 500 && !seen.includes("tick"); i++) await new Promise((r) => setTimeout(r, 10));
    return JSON.stringify([seen, value]);
  })())");
  auto parsed = nlohmann::json::parse(seen, nullptr, false);
  ASSERT_TRUE(parsed.is_array()) << seen.substr(0, 300);
  EXPECT_EQ(parsed[0], nlohmann::json::parse(R"(["small", "large", "tick"])"));
  EXPECT_TRUE(parsed[1] == nlohmann::json::parse(large)) << "the answer the page holds differs";
}

TEST(WebBridge, OnlyTheTopFrameWithTheLoadsSecretReachesACommand) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs an X display (run under xvfb-run)";
  Stage stage;
  std::atomic<int> calls = 0;
  stage.dispatcher.add("count", commands::Kind::sync,
                       [&](const auto&) { return commands::Answer(nlohmann::ordered_json(++calls)); });
  stage.open();

  // Calls straight to the handler without the load's secret, then a child frame of the page's own
  // origin (which the bridge script must not reach), then one call through the bridge: it is the
  // first that counts.
  const auto seen = stage.run_in_page(R"((async () => {
    if (!window.__ORVALUNE__) throw new TypeError("the bridge is not in place yet");
    const channel = window.webkit.messageHandlers.orvalune;
    for (const secret of [undefined, "", "0".repeat(64)])
      channel.postMessage(JSON.stringify({ secret, id: 900, cmd: "count", args: {} }));
    const frame = document.createElement("iframe");
    const loaded = new Promise((resolve) => frame.addEventListener("load", resolve));
    frame.srcdoc = "<p>frame</p>";
    document.body.append(frame);
    await loaded;
    const child = frame.contentWindow;
    const inFrame = [typeof child.__ORVALUNE__, typeof child.__ORVALUNE_NATIVE__, child.location.href];
    return JSON.stringify({ inFrame, count: await window.__ORVALUNE__.invoke("count") });
  })())");
  auto parsed = nlohmann::json::parse(seen, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << seen;
  EXPECT_EQ(parsed["inFrame"], nlohmann::json::parse(R"(["undefined", "undefined", "about:srcdoc"])"));
  EXPECT_EQ(parsed["count"], 1);
  EXPECT_EQ(calls, 1);
}

TEST(WebBridge, ASandboxedFramePostingAnythingReachesNoCommandAndLogsOneLine) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs an X display (run under xvfb-run)";
  Stage stage;
  std::atomic<int> calls = 0;
  stage.dispatcher.add("count", commands::Kind::sync,
                       [&](const auto&) { return commands::Answer(nlohmann::ordered_json(++calls)); });
  stage.open();
  stage.run_in_page(R"((async () => {
    if (!window.__ORVALUNE__) throw new TypeError("the bridge is not in place yet");
  })())");
  // Script of the frames below the top one, as an outside script in a sandboxed frame would run:
  // it posts to the handler every kind of value, guessed secrets, large and deep text, in a loop.
  WebKitUserScript* hostile = webkit_user_script_new(
      R"JS(if (window !== top) {
      const channel = window.webkit.messageHandlers.orvalune;
      const call = (secret) => JSON.stringify({ secret, id: 1, cmd: "count", args: {} });
      const posts = [call(undefined), call(""), call("0".repeat(48)), '{"secret":"' + "0".repeat(48),
                     { secret: "", id: 1, cmd: "count", args: {} }, 7, null];
      for (let round = 0; round < 100; round++) for (const post of posts) channel.postMessage(post);
      channel.postMessage("[".repeat(1 << 20));
      channel.postMessage(call("x") + " ".repeat(8 << 20));
      parent.postMessage(origin, "*");
    })JS",
      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(webkit_web_view_get_user_content_manager(stage.window->web_view()),
                                         hostile);
  webkit_user_script_unref(hostile);

  testing::internal::CaptureStderr();
  const auto seen = stage.run_in_page(R"((async () => {
    const frame = document.createElement("iframe");
    frame.setAttribute("sandbox", "allow-scripts");
    const done = new Promise((resolve) => window.addEventListener("message", (e) => resolve(e.data)));
    frame.srcdoc = "<p>frame</p>";
    document.body.append(frame);
    const frameOrigin = await done;
    return JSON.stringify({ frameOrigin, count: await window.__ORVALUNE__.invoke("count") });
  })())");
  const std::string log = testing::internal::GetCapturedStderr();
  auto parsed = nlohmann::json::parse(seen, nullptr, false);
  ASSERT_TRUE(parsed.is_object()) << seen;
  EXPECT_EQ(parsed["frameOrigin"], "null") << "the frame should have had an opaque origin";
  EXPECT_EQ(parsed["count"], 1);
  EXPECT_EQ(calls, 1);
  std::size_t lines = 0;
  for (auto at = log.find("refused a bridge message"); at != std::string::npos;
       at = log.find("refused a bridge message", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u) << log.substr(0, 2000);
}
