#pragma once
// The compositor's outputs (monitors) as wl_output describes them: name, place in the global
// space and current mode. Backend-internal.
#include <memory>
#include <vector>

#include "platform/probes.h"
#include "platform/wayland/wayland_session.h"

namespace platform::wayland {

struct Output {
  wl_output* proxy = nullptr;
  DisplayInfo info;
};

class Outputs {
 public:
  // Binds every output and waits for their descriptions.
  explicit Outputs(WaylandSession& session);
  ~Outputs();
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;

  // The first output listed is called primary: Wayland has no such notion.
  std::vector<DisplayInfo> displays() const;
  wl_output* find(const DisplayInfo& display) const;

 private:
  std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace platform::wayland
