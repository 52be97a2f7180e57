#pragma once
// The compositor's list of top-level windows (zwlr_foreign_toplevel_manager_v1): application id,
// title, which one is active and the outputs each is on, kept up to date by the compositor's
// events. Backend-internal.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/wayland/wayland_session.h"

struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace platform::wlroots {

struct Toplevel {
  std::uint64_t id = 0;  // ours, never reused while the list lives
  std::string app_id;
  std::optional<std::string> title;
  bool activated = false;
  bool minimised = false;
  // The outputs of this connection it shows on; the compositor names only outputs bound before.
  std::vector<const wl_output*> outputs;
};

class ForeignToplevels {
 public:
  // Null when the compositor does not offer the protocol.
  static std::unique_ptr<ForeignToplevels> create(const wayland::WaylandSession& session);
  ~ForeignToplevels();
  ForeignToplevels(const ForeignToplevels&) = delete;
  ForeignToplevels& operator=(const ForeignToplevels&) = delete;

  // The active window as of the compositor's last "done"; none when no window is active.
  std::optional<Toplevel> active() const;

  // Listener entry points (the dispatch thread).
  struct Pending;
  void added(zwlr_foreign_toplevel_handle_v1* handle);
  Pending& pending(zwlr_foreign_toplevel_handle_v1* handle);
  void done(zwlr_foreign_toplevel_handle_v1* handle);
  void closed(zwlr_foreign_toplevel_handle_v1* handle);

  struct Pending {
    Toplevel shown;    // as of the last "done"
    Toplevel changes;  // what arrived since
  };

 private:
  ForeignToplevels() = default;

  zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
  mutable std::mutex mutex_;
  std::map<zwlr_foreign_toplevel_handle_v1*, Pending> toplevels_;
  std::uint64_t next_id_ = 1;
};

}  // namespace platform::wlroots
