#pragma once
// What the bridge has yet to hand to the page, in an order the page can rely on: an event never
// overtakes anything sent before it, and nothing overtakes an event. An answer may pass another
// that is still going out in chunks (calls are answered in any order); only the oldest of those
// advances, one chunk a turn. Kept free of GTK so that the order is tested without a window.
#include <deque>
#include <string>
#include <vector>

namespace shell {

class PageOutbox {
 public:
  // The scripts of one answer, in order: one, or a chunked answer's run.
  void add_reply(std::vector<std::string> scripts);
  void add_event(std::string script);

  // The scripts to run this turn, in order; what has to wait stays for a later turn.
  std::vector<std::string> next_turn();
  bool empty() const { return queue_.empty(); }
  // The page they were meant for has gone.
  void clear() { queue_.clear(); }

 private:
  struct Message {
    bool event = false;
    bool chunked = false;
    std::deque<std::string> scripts;  // those still to run
  };
  std::deque<Message> queue_;
};

}  // namespace shell
