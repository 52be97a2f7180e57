#include "shell/page_outbox.h"

#include <iterator>

namespace shell {

void PageOutbox::add_reply(std::vector<std::string> scripts) {
  if (scripts.empty()) return;
  const bool chunked = scripts.size() > 1;
  queue_.push_back(Message{
      false, chunked, {std::make_move_iterator(scripts.begin()), std::make_move_iterator(scripts.end())}});
}

void PageOutbox::add_event(std::string script) {
  queue_.push_back(Message{true, false, {std::move(script)}});
}

std::vector<std::string> PageOutbox::next_turn() {
  std::vector<std::string> out;
  bool chunk_sent = false;
  for (auto it = queue_.begin(); it != queue_.end();) {
    // An event waits for everything before it, and everything after it waits for the event.
    if (it->event && it != queue_.begin()) break;
    if (it->chunked) {
      if (chunk_sent) {
        ++it;
        continue;
      }
      chunk_sent = true;
    }
    out.push_back(std::move(it->scripts.front()));
    it->scripts.pop_front();
    it = it->scripts.empty() ? queue_.erase(it) : std::next(it);
  }
  return out;
}

}  // namespace shell
