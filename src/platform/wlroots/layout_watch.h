#pragma once
// Listens to a compositor's window, workspace and monitor events on a connection of its own (sway:
// a subscription on $SWAYSOCK; Hyprland: its event socket .socket2.sock) and keeps a stamp of what
// it heard, for judging cropped shots (layout_events.h). A lost connection is tried again each
// second; until it is back nothing is heard. Backend-internal.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "platform/wlroots/layout_events.h"

namespace platform::wlroots {

class IpcSocket;

class LayoutWatch {
 public:
  static std::unique_ptr<LayoutWatch> of_sway(std::string socket_path);
  static std::unique_ptr<LayoutWatch> of_hyprland(std::string event_socket_path);
  ~LayoutWatch();
  LayoutWatch(const LayoutWatch&) = delete;
  LayoutWatch& operator=(const LayoutWatch&) = delete;

  LayoutStamp stamp() const;
  // A change heard elsewhere: a monitor's new mode or scale from the Wayland connection (sway 1.7
  // tells none over its IPC).
  void changed();

 private:
  // Reads events until the connection ends; calls heard() once listening, changed() per event that
  // moves windows, and marks arrivals with arriving().
  using Listen = std::function<void(IpcSocket&, LayoutWatch&)>;
  LayoutWatch(std::string socket_path, Listen listen);
  void run(std::stop_token stop);
  void listen_safely(IpcSocket& socket);

  friend void listen_to_sway(IpcSocket&, LayoutWatch&);
  friend void listen_to_hyprland(IpcSocket&, LayoutWatch&);
  void heard();
  void arriving(bool now);

  const std::string socket_path_;
  const Listen listen_;
  mutable std::mutex mutex_;
  std::condition_variable_any retry_;
  IpcSocket* socket_ = nullptr;  // the open connection, for stamp() and for stopping
  LayoutStamp stamp_;
  std::jthread thread_;  // last: stops before the members it uses go
};

}  // namespace platform::wlroots
