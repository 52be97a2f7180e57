// The --ipc-stdio test controls the browser tests stand on: assets served as the app scheme
// serves them, and the probe answers X11 never gives, overridden and given back.
#include <gtest/gtest.h>

#include "support/ipc_process.h"
#include "support/temp_dir.h"
#include "util/crypto.h"

using json = nlohmann::ordered_json;

namespace {

std::string header(const json& asset, const std::string& name) {
  for (const auto& pair : asset["headers"]) {
    if (pair[0] == name) return pair[1];
  }
  return "";
}

}  // namespace

TEST(TestControls, AssetAnswersAsTheAppSchemeWithTheStartPageAsFallback) {
  support::TempDir dir;
  support::IpcProcess app({.root = dir.path()});
  auto start = app.call("test:asset", {{"path", "/"}});
  ASSERT_EQ(start["ok"], true) << start.dump();
  EXPECT_EQ(start["value"]["status"], 200);
  EXPECT_EQ(header(start["value"], "Content-Type"), "text/html");
  EXPECT_EQ(header(start["value"], "Access-Control-Allow-Origin"), "app://localhost");
  auto page = util::base64_decode(start["value"]["body"].get<std::string>());
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("<div id=\"root\">"), std::string::npos);

  auto missing = app.call("test:asset", {{"path", "/assets/nothing-here.js"}})["value"];
  EXPECT_EQ(header(missing, "Content-Type"), "text/javascript");
  EXPECT_EQ(util::base64_decode(missing["body"].get<std::string>()), page);

  EXPECT_EQ(app.call("test:asset", json::object())["error"], "test:asset needs a string \"path\"");
}

TEST(TestControls, ProbeOverridesReachTheCommandsAndNullGivesTheRealAnswerBack) {
  support::TempDir dir;
  support::IpcProcess app({.root = dir.path()});
  const auto real_automation = app.call("request_browser_automation", {{"browser", "chrome"}})["value"];

  ASSERT_EQ(app.call("test:probe_override",
                     {{"screen_capture_allowed", false}, {"browser_automation", "denied"}})["ok"],
            true);
  EXPECT_EQ(app.call("request_screen_recording")["value"], false);
  EXPECT_EQ(app.call("request_browser_automation", {{"browser", "chrome"}})["value"], "denied");
  EXPECT_TRUE(app.call("native_browser_status")["value"].is_null()) << "no tab sampler on this platform";

  ASSERT_EQ(app.call("test:probe_override", {{"browser_automation", nullptr}})["ok"], true);
  EXPECT_EQ(app.call("request_browser_automation", {{"browser", "chrome"}})["value"], real_automation);
  EXPECT_EQ(app.call("request_screen_recording")["value"], false) << "an absent member stays overridden";
}

TEST(TestControls, ProbeOverrideRefusesWhatItDoesNotKnowAndChangesNothing) {
  support::TempDir dir;
  support::IpcProcess app({.root = dir.path()});
  const auto real_capture = app.call("request_screen_recording")["value"];
  EXPECT_EQ(app.call("test:probe_override", {{"idle_seconds", 3}})["error"],
            "unknown probe override: idle_seconds");
  EXPECT_EQ(app.call("test:probe_override",
                     {{"screen_capture_allowed", false}, {"browser_automation", "maybe"}})["error"],
            "unknown browser automation state: \"maybe\"");
  EXPECT_EQ(app.call("request_screen_recording")["value"], real_capture)
      << "a refused request applies nothing";
  EXPECT_EQ(app.call("test:probe_override", {{"native_browser_tab", {{"title", "no url"}}}})["error"],
            "native_browser_tab needs a string \"url\"");
}
