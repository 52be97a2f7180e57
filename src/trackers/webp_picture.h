#pragma once
// An owned libwebp picture: imported from RGBA, rescaled, and encoded as lossy WebP.
// The picture owns its pixel planes and frees them when destroyed; it moves but never copies
// implicitly (copy() is explicit because a full-size capture is large).
#include <webp/encode.h>

#include <cstdint>
#include <vector>

#include "platform/rgba_image.h"
#include "util/result.h"

namespace trackers {

class WebpPicture {
 public:
  WebpPicture();
  ~WebpPicture();
  WebpPicture(WebpPicture&& other) noexcept;
  WebpPicture& operator=(WebpPicture&& other) noexcept;
  WebpPicture(const WebpPicture&) = delete;
  WebpPicture& operator=(const WebpPicture&) = delete;

  // Imports the pixels as YUV 4:2:0, the lossy encoder's own input: every later rescale then works on
  // 1.5 bytes a pixel instead of 4, and encodings at one size all start from the same planes.
  // The image must be non-empty and its buffer must hold every row; errors are libwebp's names.
  static util::Result<WebpPicture> from_rgba(const platform::RgbaImage& image);

  util::Result<WebpPicture> copy() const;
  // Resamples to width x height with libwebp's linear rescaler.
  util::Status rescale(int width, int height);
  // Lossy WebP at the given quality (0..100); the error is the encoder's error name.
  util::Result<std::vector<std::uint8_t>> encode_lossy(int quality);

  int width() const { return picture_.width; }
  int height() const { return picture_.height; }

 private:
  util::Error failure(const char* fallback) const;

  WebPPicture picture_;
};

// The name of a libwebp encoder error, such as "VP8_ENC_ERROR_OUT_OF_MEMORY".
const char* webp_error_name(WebPEncodingError error);

}  // namespace trackers
