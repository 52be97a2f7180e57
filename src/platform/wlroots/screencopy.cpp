#include "platform/wlroots/screencopy.h"

#include <sys/mman.h>
#include <unistd.h>

#include "platform/wayland/outputs.h"
#include "wlr-screencopy-unstable-v1-client-protocol.h"

namespace platform::wlroots {
namespace {

constexpr std::chrono::seconds kCopyTimeout{5};
constexpr std::uint64_t kMaxBytes = 512ull << 20;

struct Frame {
  std::uint32_t format = 0, width = 0, height = 0, stride = 0;
  bool described = false;  // all buffer kinds offered
  bool has_shm = false;
  bool y_inverted = false;
  bool ready = false;
  bool failed = false;
};

Frame& frame(void* data) {
  return *static_cast<Frame*>(data);
}

constexpr zwlr_screencopy_frame_v1_listener kFrameListener{
    .buffer =
        [](void* data, zwlr_screencopy_frame_v1* proxy, std::uint32_t format, std::uint32_t width,
           std::uint32_t height, std::uint32_t stride) {
          frame(data) = {
              .format = format, .width = width, .height = height, .stride = stride, .has_shm = true};
          // Before version 3 the shm buffer is the only offer.
          if (zwlr_screencopy_frame_v1_get_version(proxy) < 3) frame(data).described = true;
        },
    .flags =
        [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t flags) {
          frame(data).y_inverted = flags & ZWLR_SCREENCOPY_FRAME_V1_FLAGS_Y_INVERT;
        },
    .ready = [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                std::uint32_t) { frame(data).ready = true; },
    .failed = [](void* data, zwlr_screencopy_frame_v1*) { frame(data).failed = true; },
    .damage = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) {},
    .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t) {},
    .buffer_done = [](void* data, zwlr_screencopy_frame_v1*) { frame(data).described = true; },
};

// Shared memory the compositor copies into.
class ShmBuffer {
 public:
  ShmBuffer(wl_shm* shm, const Frame& shape) : size_(std::uint64_t{shape.stride} * shape.height) {
    fd_ = ::memfd_create("orvalune-screencopy", MFD_CLOEXEC);
    if (fd_ < 0 || size_ == 0 || size_ > kMaxBytes || ::ftruncate(fd_, static_cast<off_t>(size_)) != 0)
      return;
    void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (mapped == MAP_FAILED) return;
    data_ = static_cast<std::uint8_t*>(mapped);
    wl_shm_pool* pool = wl_shm_create_pool(shm, fd_, static_cast<std::int32_t>(size_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, static_cast<std::int32_t>(shape.width),
                                        static_cast<std::int32_t>(shape.height),
                                        static_cast<std::int32_t>(shape.stride), shape.format);
    wl_shm_pool_destroy(pool);
  }
  ~ShmBuffer() {
    if (buffer_) wl_buffer_destroy(buffer_);
    if (data_) ::munmap(data_, size_);
    if (fd_ >= 0) ::close(fd_);
  }
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  wl_buffer* buffer() const { return buffer_; }
  const std::uint8_t* data() const { return data_; }

 private:
  std::uint64_t size_;
  int fd_ = -1;
  std::uint8_t* data_ = nullptr;
  wl_buffer* buffer_ = nullptr;
};

// Byte offsets of red, green and blue in one little-endian 32-bit pixel.
std::optional<std::array<int, 3>> channel_offsets(std::uint32_t format) {
  switch (format) {
    case WL_SHM_FORMAT_ARGB8888:
    case WL_SHM_FORMAT_XRGB8888:
      return std::array{2, 1, 0};
    case WL_SHM_FORMAT_ABGR8888:
    case WL_SHM_FORMAT_XBGR8888:
      return std::array{0, 1, 2};
    default:
      return std::nullopt;
  }
}

util::Result<RgbaImage> to_rgba(const Frame& shape, const std::uint8_t* data) {
  const auto offsets = channel_offsets(shape.format);
  if (!offsets) return util::err("unsupported screencopy pixel format");
  RgbaImage image{.width = static_cast<int>(shape.width),
                  .height = static_cast<int>(shape.height),
                  .stride = static_cast<int>(shape.width * 4)};
  image.pixels.resize(std::size_t{shape.width} * shape.height * 4);
  for (std::uint32_t y = 0; y < shape.height; ++y) {
    const std::uint32_t source_row = shape.y_inverted ? shape.height - 1 - y : y;
    const std::uint8_t* in = data + std::size_t{source_row} * shape.stride;
    std::uint8_t* out = image.pixels.data() + std::size_t{y} * image.stride;
    for (std::uint32_t x = 0; x < shape.width; ++x, in += 4, out += 4) {
      out[0] = in[(*offsets)[0]];
      out[1] = in[(*offsets)[1]];
      out[2] = in[(*offsets)[2]];
      out[3] = 255;
    }
  }
  return image;
}

util::Result<RgbaImage> copy_frame(wayland::WaylandSession& session, zwlr_screencopy_manager_v1* manager,
                                   wl_shm* shm, wl_output* output) {
  Frame shape;
  auto* proxy = zwlr_screencopy_manager_v1_capture_output(manager, 0, output);
  std::unique_ptr<zwlr_screencopy_frame_v1, void (*)(zwlr_screencopy_frame_v1*)> owned(
      proxy, zwlr_screencopy_frame_v1_destroy);
  zwlr_screencopy_frame_v1_add_listener(proxy, &kFrameListener, &shape);
  if (!session.dispatch_until([&] { return shape.described || shape.failed; }, kCopyTimeout) ||
      shape.failed || !shape.has_shm) {
    return util::err("the compositor did not offer a screen copy");
  }
  ShmBuffer buffer(shm, shape);
  if (!buffer.buffer()) return util::err("could not allocate the screen copy buffer");
  zwlr_screencopy_frame_v1_copy(proxy, buffer.buffer());
  if (!session.dispatch_until([&] { return shape.ready || shape.failed; }, kCopyTimeout) || !shape.ready) {
    return util::err("the compositor failed to copy the screen");
  }
  return to_rgba(shape, buffer.data());
}

}  // namespace

util::Result<std::vector<DisplayInfo>> list_outputs() {
  auto session = wayland::WaylandSession::connect();
  if (!session) return util::err("no Wayland compositor");
  return wayland::Outputs(*session).displays();
}

util::Result<RgbaImage> copy_output(const DisplayInfo& display) {
  auto session = wayland::WaylandSession::connect();
  if (!session) return util::err("no Wayland compositor");
  std::unique_ptr<zwlr_screencopy_manager_v1, void (*)(zwlr_screencopy_manager_v1*)> manager(
      static_cast<zwlr_screencopy_manager_v1*>(session->bind(zwlr_screencopy_manager_v1_interface, 3)),
      zwlr_screencopy_manager_v1_destroy);
  std::unique_ptr<wl_shm, void (*)(wl_shm*)> shm(static_cast<wl_shm*>(session->bind(wl_shm_interface, 1)),
                                                 wl_shm_destroy);
  if (!manager || !shm) return util::err("the compositor offers no screen copy");
  wayland::Outputs outputs(*session);
  wl_output* output = outputs.find(display);
  if (!output) return util::err("the monitor is gone");
  return copy_frame(*session, manager.get(), shm.get(), output);
}

}  // namespace platform::wlroots
