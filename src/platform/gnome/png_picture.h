#pragma once
// PNG pictures the desktop hands us, as opaque RGBA images (a capture of the desktop carries alpha
// 255). Anything that is not an 8-bit RGB or RGBA PNG is refused with an error text.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <span>

#include "platform/rgba_image.h"
#include "util/result.h"

namespace platform::gnome {

util::Result<RgbaImage> pixbuf_to_rgba(GdkPixbuf* pixbuf);

util::Result<RgbaImage> decode_png(std::span<const std::uint8_t> bytes);

}  // namespace platform::gnome
