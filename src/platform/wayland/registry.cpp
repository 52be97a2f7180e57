#include "platform/wayland/registry.h"

#include <memory>

#include <wayland-client.h>

namespace platform::wayland {
namespace {

struct DisplayCloser {
  void operator()(wl_display* display) const { wl_display_disconnect(display); }
};
struct RegistryDestroyer {
  void operator()(wl_registry* registry) const { wl_registry_destroy(registry); }
};

void on_global(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  static_cast<std::vector<std::string>*>(data)->emplace_back(interface);
}

void on_global_remove(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kListener{.global = on_global, .global_remove = on_global_remove};

}  // namespace

std::optional<std::vector<std::string>> compositor_globals() {
  std::unique_ptr<wl_display, DisplayCloser> display(wl_display_connect(nullptr));
  if (!display) return std::nullopt;
  std::unique_ptr<wl_registry, RegistryDestroyer> registry(wl_display_get_registry(display.get()));
  if (!registry) return std::nullopt;
  std::vector<std::string> globals;
  wl_registry_add_listener(registry.get(), &kListener, &globals);
  if (wl_display_roundtrip(display.get()) < 0) return std::nullopt;
  return globals;
}

}  // namespace platform::wayland
