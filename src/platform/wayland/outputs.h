#pragma once
// The compositor's outputs (monitors) as wl_output describes them: name, place in the global
// space and current mode. Backend-internal.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/probes.h"
#include "platform/wayland/wayland_session.h"

namespace platform::wayland {

class Outputs;

struct Output {
  wl_output* proxy = nullptr;
  std::uint32_t global = 0;  // the registry's name
  Outputs* owner = nullptr;
  DisplayInfo info;
};

class Outputs {
 public:
  // Binds every output and waits for their descriptions.
  explicit Outputs(WaylandSession& session);
  ~Outputs();
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;

  // Binds monitors plugged in later and lets go of those unplugged, on the session's dispatch
  // thread: for a session that lives on. Before the session starts.
  void follow(WaylandSession& session);
  // Called on the session's dispatch thread once a monitor has a new place, mode or scale, or is
  // unplugged. Before the session starts.
  void on_change(std::function<void()> changed) { changed_ = std::move(changed); }
  void changed() const {
    if (changed_) changed_();
  }

  // The first output listed is called primary: Wayland has no such notion.
  std::vector<DisplayInfo> displays() const;
  wl_output* find(const DisplayInfo& display) const;
  // The monitor a proxy of this connection stands for (another protocol's output event names it).
  std::optional<DisplayInfo> display_of(const wl_output* proxy) const;

  // The listeners write under this: they may run on the session's dispatch thread.
  std::mutex& mutex() { return mutex_; }

 private:
  void add(WaylandSession& session, const Global& global);
  void remove(std::uint32_t global);

  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Output>> outputs_;
  int next_index_ = 0;
  std::function<void()> changed_;
};

}  // namespace platform::wayland
