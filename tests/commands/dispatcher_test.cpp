#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>

using commands::Answer;
using commands::Args;
using commands::CommandCall;
using commands::Dispatcher;
using commands::Kind;
using json = nlohmann::ordered_json;

namespace {

struct Fixture {
  util::WorkerPool pool{2};
  Dispatcher dispatcher{pool};

  // Dispatches and waits for the one answer; nullopt when the name is unknown.
  std::optional<Answer> call(std::string name, std::optional<json> args) {
    std::promise<Answer> answer;
    int answers = 0;
    CommandCall call{std::move(name), std::move(args), [&](Answer a) {
                       ++answers;
                       answer.set_value(std::move(a));
                     }};
    if (!dispatcher.dispatch(call)) return std::nullopt;
    auto result = answer.get_future().get();
    EXPECT_EQ(answers, 1);
    return result;
  }
};

Answer range_handler(const Args& args) {
  auto from = args.required<std::int64_t>("fromTs");
  if (!from) return std::move(from).take_error();
  auto to = args.required<std::int64_t>("toTs");
  if (!to) return std::move(to).take_error();
  return json::array({*from, *to});
}

}  // namespace

TEST(Dispatcher, UnknownNamesAreLeftToTheTransport) {
  Fixture f;
  f.dispatcher.add("ping", Kind::sync, [](const Args&) -> Answer { return json("korvane: ok"); });
  EXPECT_EQ(f.call("ping", json::object({{"ignored", 1}}))->value(), "korvane: ok");
  for (const char* name : {"Ping", "ping ", "plugin:app|version", ""}) {
    EXPECT_FALSE(f.call(name, json::object())) << name;
  }
  EXPECT_EQ(Dispatcher::not_found_text("Ping"), "Command Ping not found");
}

TEST(Dispatcher, NamesListEachRegisteredCommandOnceSorted) {
  Fixture f;
  auto answer = [](const Args&) -> Answer { return json(); };
  f.dispatcher.add("set_paused", Kind::sync, answer);
  f.dispatcher.add_encoded("dashboard_data", Kind::async,
                           [](const Args&) -> commands::EncodedAnswer { return util::err("unused"); });
  f.dispatcher.add("ping", Kind::sync, answer);
  f.dispatcher.add("set_paused", Kind::async, answer);  // replaces the first
  EXPECT_EQ(f.dispatcher.names(), (std::vector<std::string>{"dashboard_data", "ping", "set_paused"}));
}

TEST(Dispatcher, ArgumentFailuresCarryKeyCommandAndReason) {
  Fixture f;
  f.dispatcher.add("browser_visits", Kind::sync, range_handler);
  f.dispatcher.add("screens", Kind::async, [](const Args& args) -> Answer {
    auto limit = args.required<std::uint32_t>("limit");
    if (!limit) return std::move(limit).take_error();
    return json(*limit);
  });
  struct Case {
    const char* command;
    std::optional<json> args;
    std::string error;
  };
  const Case cases[] = {
      {"browser_visits", json{{"fromTs", 1}},
       "invalid args `toTs` for command `browser_visits`: command browser_visits missing required key toTs"},
      {"browser_visits", json{{"fromTs", 1.5}, {"toTs", 2}},
       "invalid args `fromTs` for command `browser_visits`: invalid type: floating point `1.5`, expected "
       "i64"},
      {"browser_visits", json{{"fromTs", "1"}, {"toTs", 2}},
       "invalid args `fromTs` for command `browser_visits`: invalid type: string \"1\", expected i64"},
      {"browser_visits", json{{"fromTs", 9223372036854775808ull}, {"toTs", 2}},
       "invalid args `fromTs` for command `browser_visits`: invalid value: integer `9223372036854775808`, "
       "expected i64"},
      {"browser_visits", std::nullopt,
       "invalid args `fromTs` for command `browser_visits`: command browser_visits expected a value for key "
       "fromTs but the IPC call used a bytes payload"},
      {"screens", json{{"limit", -1}},
       "invalid args `limit` for command `screens`: invalid value: integer `-1`, expected u32"},
      {"screens", json{{"limit", 4294967296ull}},
       "invalid args `limit` for command `screens`: invalid value: integer `4294967296`, expected u32"},
      {"screens", json{{"limit", nullptr}},
       "invalid args `limit` for command `screens`: invalid type: null, expected u32"},
  };
  for (const auto& c : cases) {
    auto answer = f.call(c.command, c.args);
    ASSERT_TRUE(answer);
    ASSERT_FALSE(answer->ok()) << c.error;
    EXPECT_EQ(answer->error(), c.error);
  }
  EXPECT_EQ(f.call("screens", json{{"limit", 4294967295u}})->value(), 4294967295u);
}

TEST(Dispatcher, OptionalArgumentsTreatNullAsAbsentAndJsonNeedsTheKey) {
  Fixture f;
  f.dispatcher.add("stop", Kind::sync, [](const Args& args) -> Answer {
    auto task = args.optional<std::string>("taskId");
    if (!task) return std::move(task).take_error();
    auto answers = args.required<json>("answers");
    if (!answers) return std::move(answers).take_error();
    return json{{"task", task->value_or("<none>")}, {"answers", *answers}};
  });
  auto answer = f.call("stop", json{{"taskId", nullptr}, {"answers", nullptr}});
  EXPECT_EQ(answer->value(), (json{{"task", "<none>"}, {"answers", nullptr}}));
  answer = f.call("stop", json{{"taskId", "t1"}});
  EXPECT_EQ(answer->error(),
            "invalid args `answers` for command `stop`: command stop missing required key answers");
  answer = f.call("stop", json{{"taskId", 7}, {"answers", 1}});
  EXPECT_EQ(answer->error(),
            "invalid args `taskId` for command `stop`: invalid type: integer `7`, expected a string");
}

TEST(Dispatcher, SlowAsyncCommandDoesNotDelaySyncOne) {
  Fixture f;
  std::promise<void> release;
  auto released = release.get_future().share();
  f.dispatcher.add("login", Kind::async, [released](const Args&) -> Answer {
    released.wait();
    return json("logged in");
  });
  f.dispatcher.add("get_settings", Kind::sync, [](const Args&) -> Answer { return json("settings"); });

  std::promise<Answer> login_answer;
  CommandCall login{"login", json::object(), [&](Answer a) { login_answer.set_value(std::move(a)); }};
  ASSERT_TRUE(f.dispatcher.dispatch(login));
  EXPECT_EQ(f.call("get_settings", json::object())->value(), "settings");
  release.set_value();
  EXPECT_EQ(login_answer.get_future().get().value(), "logged in");
}

// Changes that take the session lock wait there on a store write that does not answer: they run
// off the calling (main) thread, one after the other in the order called, and hold nothing else.
TEST(Dispatcher, CommandsInTurnRunOneAtATimeInOrderOffTheCallingThread) {
  util::WorkerPool pool{2}, long_lane{2}, turn_lane{1};
  Dispatcher dispatcher{pool, long_lane, turn_lane};
  std::promise<void> release;
  auto released = release.get_future().share();
  std::mutex mutex;
  std::vector<std::string> ran;
  const auto caller = std::this_thread::get_id();
  dispatcher.add("set_paused", Kind::in_turn, [&](const Args&) -> Answer {
    released.wait();
    std::lock_guard lock(mutex);
    ran.push_back("set_paused");
    return json(std::this_thread::get_id() != caller);
  });
  dispatcher.add("set_locale", Kind::in_turn, [&](const Args&) -> Answer {
    std::lock_guard lock(mutex);
    ran.push_back("set_locale");
    return json();
  });
  dispatcher.add("ping", Kind::sync, [](const Args&) -> Answer { return json("ok"); });

  std::promise<Answer> paused, locale, ping;
  auto locale_answer = locale.get_future();
  CommandCall calls[] = {{"set_paused", json::object(), [&](Answer a) { paused.set_value(std::move(a)); }},
                         {"set_locale", json::object(), [&](Answer a) { locale.set_value(std::move(a)); }},
                         {"ping", json::object(), [&](Answer a) { ping.set_value(std::move(a)); }}};
  for (auto& call : calls) ASSERT_TRUE(dispatcher.dispatch(call));
  EXPECT_EQ(ping.get_future().get().value(), "ok");
  // What must not happen has no event to wait on: a short while for a second thread to take it.
  EXPECT_EQ(locale_answer.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  release.set_value();
  EXPECT_EQ(paused.get_future().get().value(), true);
  locale_answer.wait();
  EXPECT_EQ(ran, (std::vector<std::string>{"set_paused", "set_locale"}));
}

TEST(Dispatcher, HandlerExceptionBecomesItsOneAnswer) {
  Fixture f;
  f.dispatcher.add("boom", Kind::async,
                   [](const Args&) -> Answer { throw std::runtime_error("disk on fire"); });
  EXPECT_EQ(f.call("boom", json::object())->error(), "disk on fire");
}

TEST(Dispatcher, VectorAndMapArguments) {
  Fixture f;
  f.dispatcher.add("save", Kind::sync, [](const Args& args) -> Answer {
    auto ids = args.required<std::vector<std::string>>("memberIds");
    if (!ids) return std::move(ids).take_error();
    auto query = args.optional<std::map<std::string, std::string>>("query");
    if (!query) return std::move(query).take_error();
    return json{{"ids", *ids}, {"query", query->value_or(std::map<std::string, std::string>{})}};
  });
  EXPECT_EQ(f.call("save", json{{"memberIds", {"a", "b"}}, {"query", {{"x", "1"}}}})->value(),
            (json{{"ids", {"a", "b"}}, {"query", {{"x", "1"}}}}));
  EXPECT_EQ(f.call("save", json{{"memberIds", {"a", 2}}})->error(),
            "invalid args `memberIds` for command `save`: invalid type: integer `2`, expected a string");
  EXPECT_EQ(f.call("save", json{{"memberIds", json::array()}, {"query", {{"x", true}}}})->error(),
            "invalid args `query` for command `save`: invalid type: boolean `true`, expected a string");
}

TEST(Dispatcher, EncodedAnswersReachTheTransportAsTextOrParsedWithoutIt) {
  Fixture f;
  f.dispatcher.add_encoded("big", Kind::async, [](const Args& args) -> commands::EncodedAnswer {
    auto fail = args.optional<bool>("fail");
    if (!fail) return std::move(fail).take_error();
    if (fail->value_or(false)) return util::err("no rows");
    util::EncodedJson text(8);
    text.append(R"({"n":1,"s":"\u0001é"})");
    return text;
  });
  std::promise<std::string> text;
  CommandCall call{
      "big", json::object(), [](Answer) { ADD_FAILURE() << "the tree reply was used"; },
      [&](commands::EncodedAnswer a) { text.set_value(a ? std::string(a->text()) : a.error()); }};
  ASSERT_TRUE(f.dispatcher.dispatch(call));
  EXPECT_EQ(text.get_future().get(), R"({"n":1,"s":"\u0001é"})");

  EXPECT_EQ(f.call("big", json::object())->value().dump(), R"({"n":1,"s":"\u0001é"})");
  EXPECT_EQ(f.call("big", json{{"fail", true}})->error(), "no rows");
}
