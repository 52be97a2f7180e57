#include "server/connection_slots.h"

#include <sys/socket.h>

#include <algorithm>

namespace server {

int ConnectionSlots::Slot::fd() const {
  return entry_->fd.get();
}

void ConnectionSlots::Slot::set_waiting(bool waiting) {
  {
    std::lock_guard lock(owner_->mutex_);
    entry_->waiting_since = waiting ? std::optional(Clock::now()) : std::nullopt;
  }
  // A newcomer held back while every connection was at work may now take this one's place.
  if (waiting) owner_->room_.notify_all();
}

bool ConnectionSlots::admit(util::UniqueFd fd, std::function<void(Slot)> serve) {
  std::unique_lock lock(mutex_);
  reap_finished();
  while (!closing_ && active_ >= capacity_ && !evict_longest_waiting()) room_.wait(lock);
  if (closing_) return false;
  auto& entry = entries_.emplace_back();
  entry.fd = std::move(fd);
  // A new connection waits for its first request: it may make room for a later one, but only
  // after every connection that has waited longer.
  entry.waiting_since = Clock::now();
  ++active_;
  entry.thread = std::thread([this, &entry, serve = std::move(serve)] {
    serve(Slot(*this, entry));
    finish(entry);
  });
  return true;
}

void ConnectionSlots::finish(Entry& entry) {
  {
    std::lock_guard lock(mutex_);
    entry.fd.reset();
    entry.finished = true;
    entry.waiting_since.reset();
    if (!entry.evicted) --active_;
  }
  room_.notify_all();
}

bool ConnectionSlots::evict_longest_waiting() {
  auto longest = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (!it->waiting_since || it->evicted || it->finished) continue;
    if (longest == entries_.end() || *it->waiting_since < *longest->waiting_since) longest = it;
  }
  if (longest == entries_.end()) return false;
  // Its thread sees the end of the stream and finishes; the slot counts as free from now on.
  ::shutdown(longest->fd.get(), SHUT_RDWR);
  longest->evicted = true;
  --active_;
  return true;
}

void ConnectionSlots::reap_finished() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (!it->finished) {
      ++it;
      continue;
    }
    it->thread.join();  // it has left finish() or is about to
    it = entries_.erase(it);
  }
}

void ConnectionSlots::close_all() {
  std::list<Entry> closing;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    for (auto& entry : entries_)
      if (!entry.finished) ::shutdown(entry.fd.get(), SHUT_RDWR);
    closing.splice(closing.end(), entries_);
  }
  room_.notify_all();
  for (auto& entry : closing) entry.thread.join();
}

}  // namespace server
