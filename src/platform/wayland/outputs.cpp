#include "platform/wayland/outputs.h"

#include <fmt/format.h>

namespace platform::wayland {
namespace {

Output& output(void* data) {
  return *static_cast<Output*>(data);
}

constexpr wl_output_listener kOutputListener{
    .geometry =
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
           const char*, const char*, std::int32_t) {
          output(data).info.x = x;
          output(data).info.y = y;
        },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
          if ((flags & WL_OUTPUT_MODE_CURRENT) == 0 || width <= 0 || height <= 0) return;
          output(data).info.width = static_cast<std::uint32_t>(width);
          output(data).info.height = static_cast<std::uint32_t>(height);
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, std::int32_t) {},
    .name = [](void* data, wl_output*, const char* name) { output(data).info.name = name; },
    .description = [](void*, wl_output*, const char*) {},
};

}  // namespace

Outputs::Outputs(WaylandSession& session) {
  int index = 0;
  for (void* proxy : session.bind_all(wl_output_interface, 4)) {
    auto entry = std::make_unique<Output>();
    entry->proxy = static_cast<wl_output*>(proxy);
    entry->info.name = fmt::format("output-{}", index++);
    wl_output_add_listener(entry->proxy, &kOutputListener, entry.get());
    outputs_.push_back(std::move(entry));
  }
  if (!outputs_.empty()) session.roundtrip();
  if (!outputs_.empty()) outputs_.front()->info.primary = true;
}

Outputs::~Outputs() {
  for (auto& entry : outputs_) {
    if (wl_output_get_version(entry->proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
      wl_output_release(entry->proxy);
    } else {
      wl_output_destroy(entry->proxy);
    }
  }
}

std::vector<DisplayInfo> Outputs::displays() const {
  std::vector<DisplayInfo> list;
  for (const auto& entry : outputs_) {
    if (entry->info.width > 0 && entry->info.height > 0) list.push_back(entry->info);
  }
  return list;
}

wl_output* Outputs::find(const DisplayInfo& display) const {
  for (const auto& entry : outputs_) {
    if (entry->info.name == display.name) return entry->proxy;
  }
  return nullptr;
}

}  // namespace platform::wayland
