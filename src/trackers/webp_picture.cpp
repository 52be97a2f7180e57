#include "trackers/webp_picture.h"

#include <array>
#include <cstddef>
#include <utility>

namespace trackers {
namespace {

// Encoder effort. The ladder fixes only the quality; method 2 (basic rate-distortion, no trellis)
// encodes a screen 2-2.5x faster than libwebp's default 4 for files about 5-8% larger, which keeps a
// dense-text screen that walks down the ladder near a quarter of a second instead of two thirds.
constexpr int ENCODER_METHOD = 2;

// Collects one encoding's output; the buffer belongs to libwebp until cleared.
class MemoryWriter {
 public:
  MemoryWriter() { WebPMemoryWriterInit(&writer_); }
  ~MemoryWriter() { WebPMemoryWriterClear(&writer_); }
  MemoryWriter(const MemoryWriter&) = delete;
  MemoryWriter& operator=(const MemoryWriter&) = delete;

  void attach(WebPPicture& picture) {
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer_;
  }
  std::vector<std::uint8_t> bytes() const { return {writer_.mem, writer_.mem + writer_.size}; }

 private:
  WebPMemoryWriter writer_;
};

void reset(WebPPicture& picture) {
  // Only fails on a header/library version mismatch, which the build rules out.
  [[maybe_unused]] int ok = WebPPictureInit(&picture);
}

}  // namespace

const char* webp_error_name(WebPEncodingError error) {
  static constexpr std::array<const char*, VP8_ENC_ERROR_LAST> names = {
      "VP8_ENC_OK",
      "VP8_ENC_ERROR_OUT_OF_MEMORY",
      "VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY",
      "VP8_ENC_ERROR_NULL_PARAMETER",
      "VP8_ENC_ERROR_INVALID_CONFIGURATION",
      "VP8_ENC_ERROR_BAD_DIMENSION",
      "VP8_ENC_ERROR_PARTITION0_OVERFLOW",
      "VP8_ENC_ERROR_PARTITION_OVERFLOW",
      "VP8_ENC_ERROR_BAD_WRITE",
      "VP8_ENC_ERROR_FILE_TOO_BIG",
      "VP8_ENC_ERROR_USER_ABORT",
  };
  auto index = static_cast<std::size_t>(error);
  return index < names.size() ? names[index] : "VP8_ENC_ERROR_UNKNOWN";
}

WebpPicture::WebpPicture() {
  reset(picture_);
}

WebpPicture::~WebpPicture() {
  WebPPictureFree(&picture_);
}

WebpPicture::WebpPicture(WebpPicture&& other) noexcept : picture_(other.picture_) {
  reset(other.picture_);
}

WebpPicture& WebpPicture::operator=(WebpPicture&& other) noexcept {
  if (this != &other) {
    WebPPictureFree(&picture_);
    picture_ = other.picture_;
    reset(other.picture_);
  }
  return *this;
}

util::Error WebpPicture::failure(const char* fallback) const {
  if (picture_.error_code != VP8_ENC_OK) return util::err(webp_error_name(picture_.error_code));
  return util::err(fallback);
}

util::Result<WebpPicture> WebpPicture::from_rgba(const platform::RgbaImage& image) {
  WebpPicture result;
  result.picture_.width = image.width;
  result.picture_.height = image.height;
  if (!WebPPictureImportRGBA(&result.picture_, image.pixels.data(), image.stride)) {
    return result.failure("VP8_ENC_ERROR_OUT_OF_MEMORY");
  }
  return result;
}

util::Result<WebpPicture> WebpPicture::copy() const {
  WebpPicture result;
  if (!WebPPictureCopy(&picture_, &result.picture_)) return util::err("VP8_ENC_ERROR_OUT_OF_MEMORY");
  return result;
}

util::Status WebpPicture::rescale(int width, int height) {
  if (!WebPPictureRescale(&picture_, width, height)) return failure("picture rescale failed");
  return {};
}

util::Result<std::vector<std::uint8_t>> WebpPicture::encode_lossy(int quality) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) return util::err(webp_error_name(VP8_ENC_ERROR_INVALID_CONFIGURATION));
  config.quality = static_cast<float>(quality);
  config.method = ENCODER_METHOD;

  MemoryWriter writer;
  writer.attach(picture_);
  int ok = WebPEncode(&config, &picture_);
  // The writer dies with this call; the picture must not keep pointing at it.
  picture_.writer = nullptr;
  picture_.custom_ptr = nullptr;
  if (!ok) return failure("VP8_ENC_ERROR_BAD_WRITE");
  return writer.bytes();
}

}  // namespace trackers
