#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include "support/ipc_process.h"
#include "support/temp_dir.h"

using json = nlohmann::ordered_json;
using support::IpcEnvironment;
using support::IpcProcess;

namespace {

std::filesystem::path data_dir(const support::TempDir& dir) {
  return dir.path() / "data" / "com.halvoric.vemtotracking";
}

}  // namespace

TEST(IpcStdio, ReadyThenAnswersByIdAndQuitsAtEndOfInput) {
  support::TempDir dir;
  IpcProcess app({.root = dir.path()});
  auto ready = app.wait_event("ipc-ready");
  ASSERT_TRUE(ready);
  EXPECT_EQ((*ready)["payload"]["pid"], app.pid());

  EXPECT_EQ(app.call("ping"), (json{{"id", 1}, {"ok", true}, {"value", "korvane: ok"}}));
  EXPECT_EQ(app.call("ping", {{"unused", true}})["value"], "korvane: ok");
  EXPECT_EQ(app.close_and_wait(), 0);

  struct stat info {};
  ASSERT_EQ(::stat(data_dir(dir).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(IpcStdio, UnknownAndMalformedRequestsGetClearErrors) {
  support::TempDir dir;
  IpcProcess app({.root = dir.path()});
  for (const char* name : {"Ping", "ping ", ""}) {
    auto answer = app.call(name);
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["error"], std::string("Command ") + name + " not found");
  }
  EXPECT_EQ(app.call("plugin:fs|read_file")["error"], "plugin:fs|read_file not allowed for window main");
  EXPECT_EQ(app.call("plugin:app|version")["value"], "1.7.22");
  app.send_line("this is not json");
  EXPECT_EQ(app.wait_answer(nullptr)["error"], "invalid request: expected an object with a string \"cmd\"");
  app.send_line(R"({"id":"x","cmd":"ping","args":[1]})");
  EXPECT_EQ(app.wait_answer("x")["error"], "invalid request: \"args\" must be an object");
  // The process is still healthy after hostile input.
  EXPECT_EQ(app.call("ping")["value"], "korvane: ok");
}

TEST(IpcStdio, RefusesARequestNestedTooDeep) {
  support::TempDir dir;
  IpcProcess app({.root = dir.path()});
  // The request object and "args" are two levels; `inner` more go inside.
  const auto line = [](const char* id, std::size_t inner) {
    return std::string(R"({"id":")") + id + R"(","cmd":"ping","args":{"a":)" + std::string(inner, '[') +
           std::string(inner, ']') + "}}";
  };
  app.send_line(line("deepest", 50'000));
  EXPECT_EQ(app.wait_answer("deepest")["error"], "invalid request: nested deeper than 256 levels");
  app.send_line(line("deeper", 255));
  EXPECT_EQ(app.wait_answer("deeper")["error"], "invalid request: nested deeper than 256 levels");
  app.send_line(line("deep", 254));
  EXPECT_EQ(app.wait_answer("deep")["value"], "korvane: ok");
  EXPECT_EQ(app.close_and_wait(), 0);
}

TEST(IpcStdio, SecondInstanceShowsTheFirstsWindowAndExits) {
  support::TempDir dir;
  IpcProcess first({.root = dir.path()});
  ASSERT_TRUE(first.wait_event("ipc-ready"));
  first.call("test:window_event", {{"event", "close"}});
  IpcProcess second({.root = dir.path()});
  EXPECT_EQ(second.wait_exit(), 0);
  EXPECT_EQ(second.stderr_text(), "[startup] another process owns this profile: it shows its window\n");
  EXPECT_FALSE(second.saw_event("ipc-ready"));
  EXPECT_EQ(first.call("test:window")["value"]["visible"], true);
  EXPECT_EQ(first.call("ping")["value"], "korvane: ok");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "com.halvoric.vemtotracking.profile.lock"));
}

TEST(IpcStdio, WindowModelHidesOnCloseAndReportsFocus) {
  support::TempDir dir;
  IpcProcess app({.root = dir.path()});
  EXPECT_EQ(app.call("test:window")["value"], (json{{"visible", true}, {"focused", false}}));
  app.call("test:window_event", {{"event", "focus"}});
  EXPECT_TRUE(app.wait_event("app-focused"));
  app.call("test:window_event", {{"event", "close"}});
  EXPECT_EQ(app.call("test:window")["value"], (json{{"visible", false}, {"focused", false}}));
  EXPECT_EQ(app.call("ping")["value"], "korvane: ok");
}

TEST(IpcStdio, TerminationSignalQuitsInOrderAndReleasesTheLock) {
  support::TempDir dir;
  {
    IpcProcess app({.root = dir.path()});
    ASSERT_TRUE(app.wait_event("ipc-ready"));
    app.signal(SIGTERM);
    EXPECT_EQ(app.wait_exit(), 0);
  }
  IpcProcess again({.root = dir.path()});
  EXPECT_TRUE(again.wait_event("ipc-ready"));
}
