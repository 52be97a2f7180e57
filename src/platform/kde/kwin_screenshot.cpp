#include "platform/kde/kwin_screenshot.h"

#include <fcntl.h>
#include <gio/gunixfdlist.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <vector>

#include "platform/wayland/gio_ptr.h"

namespace platform::kde {
namespace {

constexpr int kShotTimeoutMs = 10000;
constexpr std::size_t kMaxImageBytes = 512u << 20;
// QImage::Format values KWin sends: RGB32, ARGB32, ARGB32_Premultiplied (B, G, R, A in memory).
constexpr std::uint32_t kFormatRgb32 = 4;
constexpr std::uint32_t kFormatArgb32Premultiplied = 6;

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Everything KWin writes until it closes its end, within the size cap and the time limit.
std::optional<std::vector<std::uint8_t>> read_all(int fd) {
  std::vector<std::uint8_t> bytes;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShotTimeoutMs);
  std::uint8_t chunk[1 << 16];
  while (true) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return std::nullopt;
    }
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxImageBytes) return std::nullopt;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

std::uint32_t number(GVariant* results, const char* key) {
  std::uint32_t value = 0;
  if (!g_variant_lookup(results, key, "u", &value)) return 0;
  return value;
}

util::Result<RgbaImage> to_rgba(GVariant* results, const std::vector<std::uint8_t>& bytes) {
  const std::uint32_t width = number(results, "width"), height = number(results, "height");
  const std::uint32_t stride = number(results, "stride"), format = number(results, "format");
  if (width == 0 || height == 0 || stride < std::uint64_t{width} * 4 ||
      bytes.size() < std::uint64_t{stride} * height) {
    return util::err("KWin sent a malformed screenshot");
  }
  if (format < kFormatRgb32 || format > kFormatArgb32Premultiplied) {
    return util::err("KWin sent an unsupported screenshot format");
  }
  RgbaImage image{.width = static_cast<int>(width),
                  .height = static_cast<int>(height),
                  .stride = static_cast<int>(width * 4)};
  image.pixels.resize(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* in = bytes.data() + std::size_t{y} * stride;
    std::uint8_t* out = image.pixels.data() + std::size_t{y} * image.stride;
    for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
      out[3] = 255;
    }
  }
  return image;
}

// `arguments` ends where the options and the pipe follow.
util::Result<RgbaImage> capture(GDBusConnection* bus, const char* method, GVariantBuilder& arguments) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return util::err("could not open a pipe for the screenshot");
  Fd read_end(ends[0]);
  Fd write_end(ends[1]);
  GUnixFDList* fds = g_unix_fd_list_new();
  const int index = g_unix_fd_list_append(fds, write_end.get(), nullptr);
  write_end.reset();  // KWin holds the only write end: its close ends our read
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
  g_variant_builder_add_value(&arguments, g_variant_builder_end(&options));
  g_variant_builder_add_value(&arguments, g_variant_new_handle(index));

  auto reader = std::async(std::launch::async, [fd = read_end.get()] { return read_all(fd); });
  GError* raw_error = nullptr;
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
      bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", method,
      g_variant_builder_end(&arguments), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, kShotTimeoutMs,
      fds, nullptr, nullptr, &raw_error);
  g_object_unref(fds);  // closes our copy of the write end
  const auto bytes = reader.get();
  wayland::ErrorPtr error(raw_error);
  if (!reply) return util::err(std::string("KWin refused the screenshot: ") + error->message);
  wayland::VariantPtr answer(reply);
  wayland::VariantPtr results(g_variant_get_child_value(reply, 0));
  return bytes ? to_rgba(results.get(), *bytes) : util::err("KWin did not send the screenshot");
}

}  // namespace

bool refused_without_desktop_entry(const std::string& error) {
  return error.find("org.kde.KWin.ScreenShot2.Error.NoAuthorized") != std::string::npos;
}

util::Result<RgbaImage> capture_screen(GDBusConnection* bus, const std::string& output_name) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_TUPLE);
  g_variant_builder_add(&arguments, "s", output_name.c_str());
  return capture(bus, "CaptureScreen", arguments);
}

util::Result<RgbaImage> capture_area(GDBusConnection* bus, int x, int y, unsigned width, unsigned height) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_TUPLE);
  g_variant_builder_add(&arguments, "i", x);
  g_variant_builder_add(&arguments, "i", y);
  g_variant_builder_add(&arguments, "u", width);
  g_variant_builder_add(&arguments, "u", height);
  return capture(bus, "CaptureArea", arguments);
}

util::Result<RgbaImage> capture_window(GDBusConnection* bus, const std::string& handle) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_TUPLE);
  g_variant_builder_add(&arguments, "s", handle.c_str());
  return capture(bus, "CaptureWindow", arguments);
}

}  // namespace platform::kde
