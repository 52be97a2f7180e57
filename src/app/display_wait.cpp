#include "app/display_wait.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "obs/log.h"
#include "util/unique_fd.h"

namespace app {
namespace {

constexpr auto kFirstPause = std::chrono::milliseconds(250);
constexpr auto kLongestPause = std::chrono::seconds(5);

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Connects to a unix socket; a leading '@' names an abstract one.
bool accepts(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  if (path[0] == '@') {
    address.sun_path[0] = '\0';
  } else {
    size = sizeof(address);
  }
  util::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  return fd.valid() && ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) == 0;
}

bool wayland_answers() {
  std::string name = environment("WAYLAND_DISPLAY");
  if (name.empty()) name = "wayland-0";  // what the Wayland client library tries
  if (name[0] == '/') return accepts(name);
  const std::string runtime = environment("XDG_RUNTIME_DIR");
  return !runtime.empty() && accepts(runtime + "/" + name);
}

// The local X server's number in DISPLAY (":1", ":1.0", "unix:1"); none for any other form.
std::optional<std::string> local_x_number(const std::string& display) {
  const auto colon = display.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  const std::string host = display.substr(0, colon);
  if (!host.empty() && host != "unix") return std::nullopt;
  std::string number = display.substr(colon + 1);
  number = number.substr(0, number.find('.'));
  if (number.empty() ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return number;
}

bool x_answers() {
  const std::string display = environment("DISPLAY");
  if (display.empty()) return false;
  const auto number = local_x_number(display);
  if (!number) return true;  // not ours to judge: the X library tries it
  return accepts("@/tmp/.X11-unix/X" + *number) || accepts("/tmp/.X11-unix/X" + *number);
}

}  // namespace

bool display_answers() {
  return wayland_answers() || x_answers();
}

void wait_for_display(std::chrono::milliseconds patience) {
  if (display_answers()) return;
  obs::log(obs::Level::info, "startup", "started at login before the display answers: waiting for it");
  const auto give_up = std::chrono::steady_clock::now() + patience;
  std::chrono::milliseconds pause = kFirstPause;
  while (!display_answers() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::milliseconds>(pause * 2, kLongestPause);
  }
}

}  // namespace app
