#include "platform/wlroots/foreign_toplevels.h"

#include <algorithm>
#include <cstring>

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace platform::wlroots {
namespace {

ForeignToplevels& list(void* data) {
  return *static_cast<ForeignToplevels*>(data);
}

bool has_state(wl_array* states, std::uint32_t wanted) {
  const auto* begin = static_cast<const std::uint32_t*>(states->data);
  const std::size_t count = states->size / sizeof(std::uint32_t);
  for (std::size_t i = 0; i < count; ++i) {
    if (begin[i] == wanted) return true;
  }
  return false;
}

constexpr zwlr_foreign_toplevel_handle_v1_listener kHandleListener{
    .title = [](void* data, zwlr_foreign_toplevel_handle_v1* handle,
                const char* title) { list(data).pending(handle).changes.title = title; },
    .app_id = [](void* data, zwlr_foreign_toplevel_handle_v1* handle,
                 const char* app_id) { list(data).pending(handle).changes.app_id = app_id; },
    .output_enter =
        [](void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_output* output) {
          auto& outputs = list(data).pending(handle).changes.outputs;
          if (std::find(outputs.begin(), outputs.end(), output) == outputs.end()) outputs.push_back(output);
        },
    .output_leave = [](void* data, zwlr_foreign_toplevel_handle_v1* handle,
                       wl_output* output) { std::erase(list(data).pending(handle).changes.outputs, output); },
    .state =
        [](void* data, zwlr_foreign_toplevel_handle_v1* handle, wl_array* states) {
          auto& changes = list(data).pending(handle).changes;
          changes.activated = has_state(states, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED);
          changes.minimised = has_state(states, ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED);
        },
    .done = [](void* data, zwlr_foreign_toplevel_handle_v1* handle) { list(data).done(handle); },
    .closed = [](void* data, zwlr_foreign_toplevel_handle_v1* handle) { list(data).closed(handle); },
    .parent = [](void*, zwlr_foreign_toplevel_handle_v1*, zwlr_foreign_toplevel_handle_v1*) {},
};

constexpr zwlr_foreign_toplevel_manager_v1_listener kManagerListener{
    .toplevel = [](void* data, zwlr_foreign_toplevel_manager_v1*,
                   zwlr_foreign_toplevel_handle_v1* handle) { list(data).added(handle); },
    .finished = [](void*, zwlr_foreign_toplevel_manager_v1*) {},
};

}  // namespace

std::unique_ptr<ForeignToplevels> ForeignToplevels::create(const wayland::WaylandSession& session) {
  auto* manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
      session.bind(zwlr_foreign_toplevel_manager_v1_interface, 3));
  if (!manager) return nullptr;
  std::unique_ptr<ForeignToplevels> toplevels(new ForeignToplevels);
  toplevels->manager_ = manager;
  zwlr_foreign_toplevel_manager_v1_add_listener(manager, &kManagerListener, toplevels.get());
  return toplevels;
}

ForeignToplevels::~ForeignToplevels() {
  for (auto& [handle, state] : toplevels_) zwlr_foreign_toplevel_handle_v1_destroy(handle);
  zwlr_foreign_toplevel_manager_v1_destroy(manager_);
}

std::optional<Toplevel> ForeignToplevels::active() const {
  std::lock_guard lock(mutex_);
  for (const auto& [handle, state] : toplevels_) {
    if (state.shown.activated) return state.shown;
  }
  return std::nullopt;
}

void ForeignToplevels::added(zwlr_foreign_toplevel_handle_v1* handle) {
  zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandleListener, this);
  std::lock_guard lock(mutex_);
  auto& state = toplevels_[handle];
  state.shown.id = state.changes.id = next_id_++;
}

// The state between two "done" events belongs to the dispatch thread alone.
ForeignToplevels::Pending& ForeignToplevels::pending(zwlr_foreign_toplevel_handle_v1* handle) {
  std::lock_guard lock(mutex_);
  return toplevels_[handle];
}

void ForeignToplevels::done(zwlr_foreign_toplevel_handle_v1* handle) {
  std::lock_guard lock(mutex_);
  auto& state = toplevels_[handle];
  state.shown = state.changes;
}

void ForeignToplevels::closed(zwlr_foreign_toplevel_handle_v1* handle) {
  {
    std::lock_guard lock(mutex_);
    toplevels_.erase(handle);
  }
  zwlr_foreign_toplevel_handle_v1_destroy(handle);
}

}  // namespace platform::wlroots
