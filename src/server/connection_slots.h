#pragma once
// ConnectionSlots: the open connections of the loopback server, each with its own thread, at most
// `capacity` of them. A connection that is waiting on its client (for a request, or for the rest
// of one) can be closed to make room: when every slot is taken, a new connection closes the one
// that has waited longest, so idle or trickling clients can never keep a real request out. Only
// while every connection is at work does a new one wait for a slot (briefly: work is bounded).
//
// Owns the sockets and the threads: a socket is closed when its thread has finished with it, and
// `close_all` (also run by the destructor) shuts every connection down and joins every thread.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "util/unique_fd.h"

namespace server {

class ConnectionSlots {
  struct Entry;

 public:
  using Clock = std::chrono::steady_clock;

  // One connection's handle for its own thread.
  class Slot {
   public:
    int fd() const;
    // Marks the connection as waiting on its client (it may then be closed for a newcomer), or
    // as at work.
    void set_waiting(bool waiting);

   private:
    friend class ConnectionSlots;
    Slot(ConnectionSlots& owner, Entry& entry) : owner_(&owner), entry_(&entry) {}
    ConnectionSlots* owner_;
    Entry* entry_;
  };

  explicit ConnectionSlots(std::size_t capacity) : capacity_(capacity) {}
  ~ConnectionSlots() { close_all(); }
  ConnectionSlots(const ConnectionSlots&) = delete;
  ConnectionSlots& operator=(const ConnectionSlots&) = delete;

  // Serves `fd` with `serve` on a thread of its own once there is room. False after close_all.
  bool admit(util::UniqueFd fd, std::function<void(Slot)> serve);
  void close_all();

 private:
  struct Entry {
    util::UniqueFd fd;
    std::optional<Clock::time_point> waiting_since;  // while waiting on the client
    bool evicted = false;
    bool finished = false;  // the thread is done with the socket, which is closed
    std::thread thread;
  };

  void finish(Entry& entry);
  // Under mutex_: closes the connection that has waited longest on its client; false when none is.
  bool evict_longest_waiting();
  void reap_finished();  // under mutex_

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable room_;
  std::list<Entry> entries_;  // guarded by mutex_
  std::size_t active_ = 0;    // entries neither finished nor evicted; guarded by mutex_
  bool closing_ = false;      // guarded by mutex_
};

}  // namespace server
