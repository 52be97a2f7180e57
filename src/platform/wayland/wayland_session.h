#pragma once
// One client connection to the Wayland compositor and the thread that dispatches its events.
// Backend-internal: includes the Wayland client header, so only the Wayland backends include it.
#include <wayland-client.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace platform::wayland {

struct Global {
  std::uint32_t name = 0;
  std::string interface;
  std::uint32_t version = 0;
};

class WaylandSession {
 public:
  // Connects to $WAYLAND_DISPLAY and reads the compositor's globals; null (and a log line)
  // when no compositor answers.
  static std::unique_ptr<WaylandSession> connect();
  ~WaylandSession();
  WaylandSession(const WaylandSession&) = delete;
  WaylandSession& operator=(const WaylandSession&) = delete;

  wl_display* display() const { return display_; }
  bool offers(const std::string& interface) const;
  // Binds the first global of the interface at the highest version both sides know; null when
  // the compositor does not offer it. The caller owns the proxy.
  void* bind(const wl_interface& interface, std::uint32_t max_version) const;
  // The globals of the interface as announced so far (outputs, say), and one of them bound.
  std::vector<Global> globals_of(const std::string& interface) const;
  void* bind_global(const Global& global, const wl_interface& interface, std::uint32_t max_version) const;

  // Told on the dispatch thread of globals added or removed after connect() (a monitor plugged in
  // or out). Set before start().
  struct GlobalWatch {
    std::function<void(const Global&)> added;
    std::function<void(std::uint32_t name)> removed;
  };
  void watch_globals(GlobalWatch watch) { globals_.watch = std::move(watch); }
  std::uint32_t bound_version(const std::string& interface, std::uint32_t max_version) const;
  // Waits until the compositor has answered every request sent so far. Only before start().
  bool roundtrip();
  // Dispatches events on this thread until `done` holds; false on a timeout or a lost
  // connection. Only without start().
  bool dispatch_until(const std::function<bool()>& done, std::chrono::milliseconds timeout);

  // Starts dispatching events on a thread of its own; listeners run there.
  void start();
  // Stops and joins that thread; call before destroying the proxies the listeners use.
  void stop();
  // False once the compositor has gone away.
  bool alive() const { return alive_.load(); }

 private:
  WaylandSession(wl_display* display, int stop_fd);
  void dispatch_until_stopped();
  const Global* find(const std::string& interface) const;

  wl_display* display_;
  wl_registry* registry_ = nullptr;
  int stop_fd_;

 public:
  // The registry listener's state.
  struct Globals {
    std::vector<Global> list;
    GlobalWatch watch;
  };

 private:
  Globals globals_;
  std::atomic<bool> alive_{true};
  std::jthread thread_;
};

}  // namespace platform::wayland
