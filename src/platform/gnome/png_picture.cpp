#include "platform/gnome/png_picture.h"

#include <string>

#include "platform/wayland/gio_ptr.h"

namespace platform::gnome {

util::Result<RgbaImage> pixbuf_to_rgba(GdkPixbuf* pixbuf) {
  if (gdk_pixbuf_get_colorspace(pixbuf) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf) != 8 || gdk_pixbuf_get_n_channels(pixbuf) < 3) {
    return util::err("unexpected pixel format");
  }
  RgbaImage image;
  image.width = gdk_pixbuf_get_width(pixbuf);
  image.height = gdk_pixbuf_get_height(pixbuf);
  image.stride = image.width * 4;
  image.pixels.resize(static_cast<std::size_t>(image.stride) * image.height);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  const int rowstride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* source = gdk_pixbuf_read_pixels(pixbuf);
  for (int y = 0; y < image.height; ++y) {
    const guchar* row = source + static_cast<std::ptrdiff_t>(y) * rowstride;
    std::uint8_t* out = image.pixels.data() + static_cast<std::ptrdiff_t>(y) * image.stride;
    for (int x = 0; x < image.width; ++x) {
      out[x * 4 + 0] = row[x * channels + 0];
      out[x * 4 + 1] = row[x * channels + 1];
      out[x * 4 + 2] = row[x * channels + 2];
      out[x * 4 + 3] = 255;
    }
  }
  return image;
}

util::Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return util::err("unreadable PNG: empty");
  GError* raw_error = nullptr;
  wayland::ObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", &raw_error));
  wayland::ErrorPtr error(raw_error);
  if (!loader) return util::err(std::string("no PNG reader: ") + (error ? error->message : "unknown"));
  bool read = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &raw_error);
  // Closed in every case: a loader dropped while open complains.
  read = gdk_pixbuf_loader_close(loader.get(), read ? &raw_error : nullptr) && read;
  error.reset(raw_error);
  if (!read) return util::err(std::string("unreadable PNG: ") + (error ? error->message : "unknown"));
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());  // owned by the loader
  if (!pixbuf) return util::err("unreadable PNG: no picture in it");
  return pixbuf_to_rgba(pixbuf);
}

}  // namespace platform::gnome
