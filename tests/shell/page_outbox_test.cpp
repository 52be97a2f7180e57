// The order in which the page gets what the bridge sends: a chunked answer advances one chunk a
// turn, other answers pass it, events wait for everything sent before them and hold back what
// comes after.
#include "shell/page_outbox.h"

#include <gtest/gtest.h>

namespace {

using Turns = std::vector<std::vector<std::string>>;

struct Case {
  const char* name;
  // "r:x" a one-script answer, "c:a,b,c" a chunked one, "e:x" an event.
  std::vector<std::string> sent;
  Turns turns;
};

void add(shell::PageOutbox& outbox, const std::string& message) {
  const std::string body = message.substr(2);
  if (message[0] == 'e') {
    outbox.add_event(body);
    return;
  }
  std::vector<std::string> scripts;
  for (std::size_t from = 0, comma; from <= body.size(); from = comma + 1) {
    comma = std::min(body.find(',', from), body.size());
    scripts.push_back(body.substr(from, comma - from));
  }
  outbox.add_reply(std::move(scripts));
}

}  // namespace

TEST(PageOutbox, KeepsTheOrderThePageReliesOn) {
  const Case cases[] = {
      {"alone, everything goes at once", {"r:1", "e:x", "r:2"}, {{"1", "x", "2"}}},
      {"an answer passes a chunked one, an event waits for it",
       {"c:a1,a2,a3", "r:1", "e:x", "r:2"},
       {{"a1", "1"}, {"a2"}, {"a3", "x", "2"}}},
      {"an event sent before a chunked answer goes first", {"e:x", "c:a1,a2"}, {{"x", "a1"}, {"a2"}}},
      {"one chunked answer at a time, the oldest first",
       {"c:a1,a2", "c:b1,b2", "r:1"},
       {{"a1", "1"}, {"a2"}, {"b1"}, {"b2"}}},
  };
  for (const auto& c : cases) {
    shell::PageOutbox outbox;
    for (const auto& message : c.sent) add(outbox, message);
    Turns turns;
    while (!outbox.empty()) turns.push_back(outbox.next_turn());
    EXPECT_EQ(turns, c.turns) << c.name;
  }
}

TEST(PageOutbox, ArrivalsMidStreamAndClearing) {
  shell::PageOutbox outbox;
  add(outbox, "c:a1,a2,a3");
  EXPECT_EQ(outbox.next_turn(), std::vector<std::string>{"a1"});
  add(outbox, "e:x");
  add(outbox, "r:1");
  EXPECT_EQ(outbox.next_turn(), std::vector<std::string>{"a2"}) << "the answer is behind the event";
  add(outbox, "c:b1,b2");
  outbox.clear();
  EXPECT_TRUE(outbox.empty());
  EXPECT_TRUE(outbox.next_turn().empty());
}
