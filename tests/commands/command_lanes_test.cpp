// Commands that wait on a person or a desktop run on a lane of their own: while the desktop's
// question waits for its answer, the pool's workers answer the dashboard, the lists and exports.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "command_fixture.h"
#include "commands/shell_commands.h"
#include "commands/tray_commands.h"

namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

class CommandLanes : public support::CommandFixture {
 protected:
  void SetUp() override {
    start(/*personal=*/true);
    commands::register_shell_commands(dispatcher_, state_);
    commands::register_tray_commands(dispatcher_, state_);
  }
  void TearDown() override { probes_->answer_requests(); }

  // Dispatches as the window does; the answer comes when it comes.
  std::future<commands::Answer> send(const std::string& name, json args = json::object()) {
    auto answer = std::make_shared<std::promise<commands::Answer>>();
    commands::CommandCall call{name, std::move(args), [answer](commands::Answer a) { answer->set_value(a); }};
    EXPECT_TRUE(dispatcher_.dispatch(call)) << name;
    return answer->get_future();
  }

  static bool answered(std::future<commands::Answer>& answer) {
    // A bound that only a blocked worker reaches: it fails the test rather than hanging it.
    return answer.wait_for(20s) == std::future_status::ready;
  }

  bool requests_waiting(std::size_t count) {
    for (int i = 0; i < 2000 && probes_->requests_waiting() < count; ++i) std::this_thread::sleep_for(10ms);
    return probes_->requests_waiting() == count;
  }
};

TEST_F(CommandLanes, AQuestionToThePersonHoldsNoneOfThePoolsWorkers) {
  const json range{{"fromTs", 0}, {"toTs", 1000}};
  probes_->hold_requests();
  // More questions than the pool has workers, as repeated clicks and polls make them.
  std::vector<std::future<commands::Answer>> questions;
  for (int i = 0; i < 3; ++i) questions.push_back(send("request_screen_recording"));
  ASSERT_TRUE(requests_waiting(3)) << "the questions wait behind one another";

  const std::pair<const char*, json> others[] = {
      {"dashboard_data", range},
      {"screenshot_list", range},
      {"browser_visits", range},
      {"permissions_status", json::object()},
      {"export_json", {{"dir", dir_.path().string()}, {"fromTs", 0}, {"toTs", 1000}}},
  };
  for (const auto& [name, args] : others) {
    auto answer = send(name, args);
    ASSERT_TRUE(answered(answer)) << name << " waits for the person's answer";
    EXPECT_TRUE(answer.get()) << name;
  }

  probes_->answer_requests();
  for (auto& question : questions) {
    ASSERT_TRUE(answered(question));
    EXPECT_EQ(question.get().value(), true);
  }
}

TEST_F(CommandLanes, LongCommandsAnswerOffTheCallersThread) {
  for (const char* name : {"capture_now", "request_screen_recording", "permissions_status"}) {
    std::thread::id answered_on;
    std::promise<void> done;
    commands::CommandCall call{name, json::object(), [&](commands::Answer) {
                                 answered_on = std::this_thread::get_id();
                                 done.set_value();
                               }};
    ASSERT_TRUE(dispatcher_.dispatch(call));
    done.get_future().wait();
    EXPECT_NE(answered_on, std::this_thread::get_id()) << name << " ran on the window's thread";
  }
}

}  // namespace
