#pragma once
// A compositor's IPC socket (sway's $SWAYSOCK, Hyprland's request socket): a Unix stream socket in
// the person's runtime folder. Each exchange has two seconds in all, however slowly the compositor
// answers, so that a stuck compositor never holds up a shot. Backend-internal.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "util/unique_fd.h"

namespace platform::wlroots {

class IpcSocket {
 public:
  // Not valid() when the path is too long or nothing listens there.
  explicit IpcSocket(const std::string& path);

  bool valid() const { return fd_.valid(); }
  bool send_all(std::string_view data);
  bool receive_exactly(char* data, std::size_t size);
  // Everything until the peer closes; none past `max_bytes` or the time allowed.
  std::optional<std::string> receive_to_end(std::size_t max_bytes);

  // For a connection that stays open for events: waits without end until something arrives, the
  // peer closes or shut_down() is called (from any thread), then gives the next exchange its time.
  bool wait_for_data();
  // What one read gives, at most `max_bytes`; none when the peer closed.
  std::optional<std::string> receive_some(std::size_t max_bytes);
  std::size_t unread_bytes() const;
  void shut_down();

 private:
  bool in_time() const { return std::chrono::steady_clock::now() < deadline_; }

  util::UniqueFd fd_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace platform::wlroots
