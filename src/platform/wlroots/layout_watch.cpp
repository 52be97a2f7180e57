#include "platform/wlroots/layout_watch.h"

#include "obs/log.h"
#include "platform/wlroots/ipc_socket.h"
#include "platform/wlroots/sway_ipc.h"

namespace platform::wlroots {
namespace {

constexpr std::uint32_t kSwaySubscribe = 2;
constexpr std::size_t kMaxHyprlandLine = 64 * 1024;  // a title is the longest part of a line

bool subscribed(IpcSocket& socket, std::string_view events) {
  if (!send_sway_message(socket, kSwaySubscribe, events)) return false;
  auto reply = receive_sway_message(socket);
  return reply && reply->type == kSwaySubscribe && reply->payload.find("true") != std::string::npos;
}

}  // namespace

// sway 1.7 has no output events (it refuses a subscription that names them): there a monitor's
// new scale or mode is heard from the Wayland connection (changed()). What arrives before
// listening starts is covered by heard().
void listen_to_sway(IpcSocket& socket, LayoutWatch& watch) {
  if (!subscribed(socket, R"(["window","workspace"])")) return;
  (void)subscribed(socket, R"(["output"])");
  watch.heard();
  while (socket.wait_for_data()) {
    watch.arriving(true);
    auto event = receive_sway_message(socket);
    if (!event) return;
    if (sway_event_moves_windows(event->type, event->payload)) watch.changed();
    watch.arriving(false);
  }
}

void listen_to_hyprland(IpcSocket& socket, LayoutWatch& watch) {
  watch.heard();
  std::string unread;
  while (socket.wait_for_data()) {
    watch.arriving(true);
    auto more = socket.receive_some(kMaxHyprlandLine);
    if (!more) return;
    unread += *more;
    for (auto end = unread.find('\n'); end != std::string::npos; end = unread.find('\n')) {
      if (hyprland_event_moves_windows(std::string_view(unread).substr(0, end))) watch.changed();
      unread.erase(0, end + 1);
    }
    if (unread.size() > kMaxHyprlandLine) return;
    watch.arriving(!unread.empty());  // half a line is an event still on its way
  }
}

std::unique_ptr<LayoutWatch> LayoutWatch::of_sway(std::string socket_path) {
  return std::unique_ptr<LayoutWatch>(new LayoutWatch(std::move(socket_path), listen_to_sway));
}

std::unique_ptr<LayoutWatch> LayoutWatch::of_hyprland(std::string event_socket_path) {
  return std::unique_ptr<LayoutWatch>(new LayoutWatch(std::move(event_socket_path), listen_to_hyprland));
}

LayoutWatch::LayoutWatch(std::string socket_path, Listen listen)
    : socket_path_(std::move(socket_path)), listen_(std::move(listen)) {
  thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
}

LayoutWatch::~LayoutWatch() {
  thread_.request_stop();
  thread_.join();
}

void LayoutWatch::run(std::stop_token stop) {
  // Wakes a read that waits on the open connection.
  std::stop_callback wake(stop, [this] {
    std::lock_guard lock(mutex_);
    if (socket_) socket_->shut_down();
  });
  while (!stop.stop_requested()) {
    IpcSocket socket(socket_path_);
    if (socket.valid()) {
      {
        std::lock_guard lock(mutex_);
        socket_ = &socket;
      }
      if (!stop.stop_requested()) listen_safely(socket);
      std::lock_guard lock(mutex_);
      socket_ = nullptr;
      stamp_.heard = false;
      stamp_.arriving = false;
    }
    std::unique_lock lock(mutex_);
    retry_.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
  }
}

// An exception (memory running out over a huge event) ends the connection, never the thread.
void LayoutWatch::listen_safely(IpcSocket& socket) {
  try {
    listen_(socket, *this);
  } catch (const std::exception& error) {
    obs::log(obs::Level::warning, "wayland", std::string("compositor events: ") + error.what());
  }
}

LayoutStamp LayoutWatch::stamp() const {
  std::lock_guard lock(mutex_);
  LayoutStamp now = stamp_;
  now.arriving = now.arriving || (socket_ && socket_->unread_bytes() > 0);
  return now;
}

void LayoutWatch::heard() {
  std::lock_guard lock(mutex_);
  stamp_.heard = true;
  // What changed while nobody listened is not known: as if the layout changed now.
  ++stamp_.changes;
  stamp_.last_change = LayoutClock::now();
}

void LayoutWatch::changed() {
  std::lock_guard lock(mutex_);
  ++stamp_.changes;
  stamp_.last_change = LayoutClock::now();
}

void LayoutWatch::arriving(bool now) {
  std::lock_guard lock(mutex_);
  stamp_.arriving = now;
}

}  // namespace platform::wlroots
