#include "platform/wayland/outputs.h"

#include <fmt/format.h>

#include <algorithm>

namespace platform::wayland {
namespace {

Output& output(void* data) {
  return *static_cast<Output*>(data);
}

std::unique_lock<std::mutex> lock(void* data) {
  return std::unique_lock(output(data).owner->mutex());
}

constexpr wl_output_listener kOutputListener{
    .geometry =
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
           const char*, const char*, std::int32_t) {
          auto held = lock(data);
          output(data).info.x = x;
          output(data).info.y = y;
        },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
          if ((flags & WL_OUTPUT_MODE_CURRENT) == 0 || width <= 0 || height <= 0) return;
          auto held = lock(data);
          output(data).info.width = static_cast<std::uint32_t>(width);
          output(data).info.height = static_cast<std::uint32_t>(height);
        },
    .done = [](void* data, wl_output*) { output(data).owner->changed(); },
    .scale = [](void*, wl_output*, std::int32_t) {},
    .name =
        [](void* data, wl_output*, const char* name) {
          auto held = lock(data);
          output(data).info.name = name;
        },
    .description = [](void*, wl_output*, const char*) {},
};

void release(wl_output* proxy) {
  if (wl_output_get_version(proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(proxy);
  } else {
    wl_output_destroy(proxy);
  }
}

}  // namespace

Outputs::Outputs(WaylandSession& session) {
  for (const Global& global : session.globals_of(wl_output_interface.name)) add(session, global);
  if (!outputs_.empty()) session.roundtrip();
  if (!outputs_.empty()) outputs_.front()->info.primary = true;
}

Outputs::~Outputs() {
  for (auto& entry : outputs_) release(entry->proxy);
}

void Outputs::follow(WaylandSession& session) {
  session.watch_globals({.added =
                             [this, &session](const Global& global) {
                               if (global.interface == wl_output_interface.name) add(session, global);
                             },
                         .removed = [this](std::uint32_t global) { remove(global); }});
}

void Outputs::add(WaylandSession& session, const Global& global) {
  auto entry = std::make_unique<Output>();
  entry->proxy = static_cast<wl_output*>(session.bind_global(global, wl_output_interface, 4));
  entry->global = global.name;
  entry->owner = this;
  std::lock_guard held(mutex_);
  entry->info.name = fmt::format("output-{}", next_index_++);
  wl_output_add_listener(entry->proxy, &kOutputListener, entry.get());
  outputs_.push_back(std::move(entry));
}

void Outputs::remove(std::uint32_t global) {
  {
    std::lock_guard held(mutex_);
    auto gone = std::find_if(outputs_.begin(), outputs_.end(),
                             [&](const auto& entry) { return entry->global == global; });
    if (gone == outputs_.end()) return;
    release((*gone)->proxy);
    outputs_.erase(gone);
  }
  changed();
}

std::vector<DisplayInfo> Outputs::displays() const {
  std::lock_guard held(mutex_);
  std::vector<DisplayInfo> list;
  for (const auto& entry : outputs_) {
    if (entry->info.width > 0 && entry->info.height > 0) list.push_back(entry->info);
  }
  return list;
}

wl_output* Outputs::find(const DisplayInfo& display) const {
  std::lock_guard held(mutex_);
  for (const auto& entry : outputs_) {
    if (entry->info.name == display.name) return entry->proxy;
  }
  return nullptr;
}

std::optional<DisplayInfo> Outputs::display_of(const wl_output* proxy) const {
  std::lock_guard held(mutex_);
  for (const auto& entry : outputs_) {
    if (entry->proxy == proxy) return entry->info;
  }
  return std::nullopt;
}

}  // namespace platform::wayland
