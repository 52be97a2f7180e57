#include "platform/wayland/wayland_session.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "obs/log.h"

namespace platform::wayland {
namespace {

void record_global(void* data, wl_registry*, std::uint32_t name, const char* interface,
                   std::uint32_t version) {
  auto& globals = *static_cast<WaylandSession::Globals*>(data);
  globals.list.push_back({name, interface, version});
  if (globals.watch.added) globals.watch.added(globals.list.back());
}

void forget_global(void* data, wl_registry*, std::uint32_t name) {
  auto& globals = *static_cast<WaylandSession::Globals*>(data);
  std::erase_if(globals.list, [name](const Global& g) { return g.name == name; });
  if (globals.watch.removed) globals.watch.removed(name);
}

constexpr wl_registry_listener kGlobalsListener{record_global, forget_global};

}  // namespace

std::unique_ptr<WaylandSession> WaylandSession::connect() {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) {
    obs::log(obs::Level::warning, "wayland",
             std::string("no Wayland compositor to connect to: ") + std::strerror(errno));
    return nullptr;
  }
  const int stop_fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (stop_fd < 0) {
    wl_display_disconnect(display);
    return nullptr;
  }
  std::unique_ptr<WaylandSession> session(new WaylandSession(display, stop_fd));
  session->registry_ = wl_display_get_registry(display);
  wl_registry_add_listener(session->registry_, &kGlobalsListener, &session->globals_);
  if (!session->roundtrip()) return nullptr;
  return session;
}

WaylandSession::WaylandSession(wl_display* display, int stop_fd) : display_(display), stop_fd_(stop_fd) {}

WaylandSession::~WaylandSession() {
  stop();
  if (registry_) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
  ::close(stop_fd_);
}

const Global* WaylandSession::find(const std::string& interface) const {
  auto it = std::find_if(globals_.list.begin(), globals_.list.end(),
                         [&](const Global& g) { return g.interface == interface; });
  return it == globals_.list.end() ? nullptr : &*it;
}

bool WaylandSession::offers(const std::string& interface) const {
  return find(interface) != nullptr;
}

std::uint32_t WaylandSession::bound_version(const std::string& interface, std::uint32_t max_version) const {
  const Global* global = find(interface);
  return global ? std::min(global->version, max_version) : 0;
}

void* WaylandSession::bind_global(const Global& global, const wl_interface& interface,
                                  std::uint32_t max_version) const {
  const auto version = std::min({global.version, max_version, static_cast<std::uint32_t>(interface.version)});
  return wl_registry_bind(registry_, global.name, &interface, version);
}

void* WaylandSession::bind(const wl_interface& interface, std::uint32_t max_version) const {
  const Global* global = find(interface.name);
  return global ? bind_global(*global, interface, max_version) : nullptr;
}

std::vector<Global> WaylandSession::globals_of(const std::string& interface) const {
  std::vector<Global> found;
  std::copy_if(globals_.list.begin(), globals_.list.end(), std::back_inserter(found),
               [&](const Global& g) { return g.interface == interface; });
  return found;
}

bool WaylandSession::roundtrip() {
  if (wl_display_roundtrip(display_) >= 0) return true;
  obs::log(obs::Level::warning, "wayland", "the compositor closed the connection");
  alive_ = false;
  return false;
}

bool WaylandSession::dispatch_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  const int fd = wl_display_get_fd(display_);
  while (!done()) {
    if (wl_display_dispatch_pending(display_) < 0) return false;
    if (done()) return true;
    wl_display_flush(display_);
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds{fd, POLLIN, 0};
    if (wl_display_prepare_read(display_) != 0) continue;
    if (::poll(&fds, 1, static_cast<int>(left.count())) <= 0) {
      wl_display_cancel_read(display_);
      continue;
    }
    if (wl_display_read_events(display_) < 0) return false;
  }
  return true;
}

void WaylandSession::start() {
  thread_ = std::jthread([this] { dispatch_until_stopped(); });
}

void WaylandSession::stop() {
  if (!thread_.joinable()) return;
  const std::uint64_t one = 1;
  (void)!::write(stop_fd_, &one, sizeof one);
  thread_.join();
}

// libwayland's reading protocol: prepare, poll, read (or cancel), dispatch what was read.
void WaylandSession::dispatch_until_stopped() {
  const int fd = wl_display_get_fd(display_);
  while (true) {
    bool lost = false;
    while (!lost && wl_display_prepare_read(display_) != 0) lost = wl_display_dispatch_pending(display_) < 0;
    if (lost) break;
    wl_display_flush(display_);
    pollfd fds[2] = {{fd, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
      wl_display_cancel_read(display_);
      break;
    }
    if (fds[1].revents != 0) {
      wl_display_cancel_read(display_);
      return;
    }
    const bool readable = (fds[0].revents & POLLIN) != 0;
    if (!readable) wl_display_cancel_read(display_);
    if ((readable && wl_display_read_events(display_) < 0) || (fds[0].revents & (POLLERR | POLLHUP)) ||
        wl_display_dispatch_pending(display_) < 0) {
      break;
    }
  }
  obs::log(obs::Level::warning, "wayland", "the compositor closed the connection: recording stops");
  alive_ = false;
}

}  // namespace platform::wayland
