#include "trackers/webp_ladder.h"

#include <gtest/gtest.h>
#include <webp/decode.h>

#include <cstring>
#include <random>
#include <string>
#include <tuple>

namespace {

using trackers::EncodedShot;
using trackers::WebpLadder;
using trackers::WebpPicture;
using Bytes = std::vector<std::uint8_t>;

struct LadderReport {
  std::string source;
  obs::Extras extras;
  std::string message;
};

struct Call {
  int width;
  int height;
  int quality;
  bool operator==(const Call&) const = default;
};

// A ladder whose reports and encoder calls are kept for inspection.
class Recorder {
 public:
  explicit Recorder(std::function<util::Result<Bytes>(WebpPicture&, int)> encode = real_encode)
      : ladder_(
            [this, encode](WebpPicture& picture, int quality) {
              calls.push_back({picture.width(), picture.height(), quality});
              return encode(picture, quality);
            },
            [this](std::string_view source, const obs::Extras& extras, std::string_view message) {
              reports.push_back({std::string(source), extras, std::string(message)});
            }) {}
  Recorder(const Recorder&) = delete;  // the ladder's callbacks point back here
  Recorder& operator=(const Recorder&) = delete;

  std::optional<EncodedShot> compress(const platform::RgbaImage& image) { return ladder_.compress(image); }

  static util::Result<Bytes> real_encode(WebpPicture& picture, int quality) {
    return picture.encode_lossy(quality);
  }

  std::vector<Call> calls;
  std::vector<LadderReport> reports;

 private:
  WebpLadder ladder_;
};

platform::RgbaImage solid(int width, int height, std::array<std::uint8_t, 4> colour, int padding = 0) {
  platform::RgbaImage image{width, height, width * 4 + padding, {}};
  image.pixels.resize(static_cast<std::size_t>(image.stride) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) std::memcpy(&image.pixels[y * image.stride + x * 4], colour.data(), 4);
  return image;
}

void paint(platform::RgbaImage& image, int index, std::array<std::uint8_t, 4> colour) {
  int x = index % image.width, y = index / image.width;
  std::memcpy(&image.pixels[y * image.stride + x * 4], colour.data(), 4);
}

platform::RgbaImage noise(int width, int height) {
  auto image = solid(width, height, {0, 0, 0, 255});
  std::mt19937 random(3);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    if (i % 4 != 3) image.pixels[i] = static_cast<std::uint8_t>(random());
  return image;
}

// A buffer with a valid header, padded to `size` bytes.
Bytes fake_webp(std::size_t size) {
  Bytes bytes(size, 0);
  std::memcpy(bytes.data(), "RIFF\0\0\0\0WEBPVP8 ", std::min<std::size_t>(size, 16));
  return bytes;
}

std::pair<int, int> decoded_size(const Bytes& bytes) {
  int width = 0, height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return {-1, -1};
  return {width, height};
}

TEST(WebpLadder, LadderSizeScalesLongestSideWithFloatRounding) {
  struct Case {
    std::uint32_t width, height, side, want_width, want_height;
  };
  const Case cases[] = {
      {1920, 1080, 1366, 1366, 768},  // 768.375 rounds down
      {1000, 800, 1366, 1000, 800},   // already within the side
      {1000, 800, 1152, 1000, 800},  {1000, 800, 960, 960, 768},
      {1366, 700, 1366, 1366, 700},  // exactly the side: unchanged
      {1367, 700, 1366, 1366, 699},  // 699.49
      {1920, 1081, 960, 960, 541},   // 540.5 rounds away from zero
      {100000, 1, 1366, 1366, 1},    // never below one pixel
      {3, 70000, 960, 1, 960},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trackers::ladder_size(c.width, c.height, c.side), std::make_pair(c.want_width, c.want_height))
        << c.width << "x" << c.height << " at " << c.side;
  }
}

TEST(WebpLadder, ValidWebpNeedsRiffWebpAndVpHeader) {
  EXPECT_TRUE(trackers::is_valid_webp(fake_webp(14)));
  auto short_by_one = fake_webp(14);
  short_by_one.pop_back();
  EXPECT_FALSE(trackers::is_valid_webp(short_by_one));
  for (std::size_t offset : {0u, 8u, 12u}) {
    auto bytes = fake_webp(40);
    bytes[offset] = 'X';
    EXPECT_FALSE(trackers::is_valid_webp(bytes)) << "offset " << offset;
  }
  EXPECT_FALSE(trackers::is_valid_webp({}));
}

TEST(WebpLadder, FullHdScreenFitsAtFirstStepAndDecodes) {
  // Left half red, right half blue, with row padding: a channel-order or stride mistake shows in the colours.
  auto image = solid(1920, 1080, {220, 30, 30, 255}, 64);
  for (int y = 0; y < 1080; ++y)
    for (int x = 960; x < 1920; ++x) paint(image, y * 1920 + x, {20, 40, 230, 255});

  Recorder recorder;
  auto shot = recorder.compress(image);
  ASSERT_TRUE(shot);
  EXPECT_EQ(recorder.calls, (std::vector<Call>{{1366, 768, 55}}));
  EXPECT_TRUE(recorder.reports.empty());
  EXPECT_EQ(std::tie(shot->width, shot->height), std::make_tuple(1366u, 768u));
  EXPECT_LE(shot->bytes.size(), trackers::WEBP_CAP_BYTES);
  EXPECT_EQ(std::memcmp(shot->bytes.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(shot->bytes.data() + 8, "WEBPVP", 6), 0);

  int width = 0, height = 0;
  std::unique_ptr<std::uint8_t, decltype(&WebPFree)> rgba(
      WebPDecodeRGBA(shot->bytes.data(), shot->bytes.size(), &width, &height), &WebPFree);
  ASSERT_TRUE(rgba);
  ASSERT_EQ(std::tie(width, height), std::tie(shot->width, shot->height));
  auto pixel = [&](int x, int y) { return rgba.get() + (y * width + x) * 4; };
  EXPECT_GT(pixel(200, 384)[0], 180);  // red side
  EXPECT_LT(pixel(200, 384)[2], 80);
  EXPECT_GT(pixel(1200, 384)[2], 180);  // blue side
  EXPECT_LT(pixel(1200, 384)[0], 80);
}

TEST(WebpLadder, FirstResultWithinInclusiveCapWins) {
  const std::size_t sizes[] = {51201, 51200, 100};
  std::size_t next = 0;
  Recorder recorder([&](WebpPicture&, int) -> util::Result<Bytes> { return fake_webp(sizes[next++]); });
  auto shot = recorder.compress(solid(1920, 1080, {1, 2, 3, 255}));
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->bytes.size(), 51200u);
  EXPECT_EQ(recorder.calls, (std::vector<Call>{{1366, 768, 55}, {1366, 768, 45}}));
}

// Oversized results at every step; the smallest is shipped, the first of equals kept.
TEST(WebpLadder, NothingFitsShipsSmallestWithCapReport) {
  // 1000x800 stays as it is for the 1366 and 1152 steps (encoded once, considered twice), then 960x768.
  const std::size_t sizes[] = {70000, 65000, 61000, 61000, 62000, 64000, 61000, 60500, 60500, 63000};
  std::size_t next = 0;
  Recorder recorder([&](WebpPicture&, int) -> util::Result<Bytes> { return fake_webp(sizes[next++]); });
  testing::internal::CaptureStderr();
  auto shot = recorder.compress(noise(1000, 800));
  auto log = testing::internal::GetCapturedStderr();

  std::vector<Call> expected;
  for (auto size : {std::pair{1000, 800}, std::pair{960, 768}})
    for (int quality : {55, 45, 35, 25, 20}) expected.push_back({size.first, size.second, quality});
  EXPECT_EQ(recorder.calls, expected);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->bytes.size(), 60500u);
  EXPECT_EQ(std::tie(shot->width, shot->height), std::make_tuple(960u, 768u));
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_EQ(recorder.reports[0].source, "screenshot.quality");
  EXPECT_EQ(recorder.reports[0].message, "screenshot exceeds the size cap at the lowest quality");
  EXPECT_EQ(recorder.reports[0].extras, (obs::Extras{{"encoded_bytes", "60500"},
                                                     {"cap_bytes", "51200"},
                                                     {"dimensions", "960x768"},
                                                     {"source_dimensions", "1000x800"}}));
  EXPECT_NE(log.find("[screenshot] no encoding fit the 51200-byte cap; shipping 60500 bytes at 960x768\n"),
            std::string::npos)
      << log;
}

TEST(WebpLadder, FailedAttemptsAreReportedAndLadderGoesOn) {
  Recorder recorder([](WebpPicture&, int quality) -> util::Result<Bytes> {
    if (quality == 55) return util::err("VP8_ENC_ERROR_OUT_OF_MEMORY");
    if (quality == 45) return Bytes(20, 'x');
    return fake_webp(1000);
  });
  testing::internal::CaptureStderr();
  auto shot = recorder.compress(noise(1920, 1080));
  auto log = testing::internal::GetCapturedStderr();

  ASSERT_TRUE(shot);
  EXPECT_EQ(recorder.calls.back(), (Call{1366, 768, 35}));
  ASSERT_EQ(recorder.reports.size(), 2u);
  EXPECT_EQ(recorder.reports[0].source, "screenshot.encode");
  EXPECT_EQ(recorder.reports[0].message, "webp encode failed");
  EXPECT_EQ(recorder.reports[0].extras, (obs::Extras{{"error", "VP8_ENC_ERROR_OUT_OF_MEMORY"},
                                                     {"dimensions", "1366x768"},
                                                     {"quality", "55"},
                                                     {"source_dimensions", "1920x1080"}}));
  EXPECT_EQ(recorder.reports[1].source, "screenshot.encode");
  EXPECT_EQ(recorder.reports[1].message, "screenshot encoder returned a non-WebP buffer");
  EXPECT_EQ(recorder.reports[1].extras, (obs::Extras{{"encoded_bytes", "20"},
                                                     {"dimensions", "1366x768"},
                                                     {"quality", "45"},
                                                     {"source_dimensions", "1920x1080"}}));
  EXPECT_NE(log.find("[screenshot] webp encode failed at 1366x768 q55: VP8_ENC_ERROR_OUT_OF_MEMORY\n"),
            std::string::npos);
  EXPECT_NE(log.find("[screenshot] discarding invalid webp at 1366x768 q45 (20 bytes)\n"), std::string::npos);
}

TEST(WebpLadder, EveryAttemptFailingGivesNothing) {
  // A small image is encoded once per quality but every one of the fifteen attempts is reported.
  for (auto [width, height, encodings, last] :
       {std::tuple{1920, 1080, 15u, "960x540"}, std::tuple{300, 200, 5u, "300x200"}}) {
    Recorder recorder(
        [](WebpPicture&, int) -> util::Result<Bytes> { return util::err("VP8_ENC_ERROR_BAD_WRITE"); });
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recorder.compress(noise(width, height)));
    auto log = testing::internal::GetCapturedStderr();
    auto source = std::to_string(width) + "x" + std::to_string(height);

    EXPECT_EQ(recorder.calls.size(), encodings) << source;
    ASSERT_EQ(recorder.reports.size(), 16u) << source;
    EXPECT_EQ(recorder.reports[14].extras[1], (std::pair<std::string, std::string>{"dimensions", last}));
    EXPECT_EQ(recorder.reports[15].source, "screenshot.encode");
    EXPECT_EQ(recorder.reports[15].message, "every webp encode attempt failed — capture discarded");
    EXPECT_EQ(recorder.reports[15].extras, (obs::Extras{{"source_dimensions", source}}));
    EXPECT_NE(log.find("[screenshot] all webp encode attempts failed (" + source + ")\n"), std::string::npos);
  }
}

TEST(WebpLadder, ZeroSizedOrMalformedImagesYieldNothing) {
  struct Case {
    platform::RgbaImage image;
    std::string message;
    obs::Extras extras;
  };
  Case cases[] = {
      {{0, 10, 0, {}}, "screenshot capture has zero size", {{"source_dimensions", "0x10"}}},
      {{10, 0, 40, {}}, "screenshot capture has zero size", {{"source_dimensions", "10x0"}}},
      {{4, 2, 12, Bytes(32)},
       "screenshot capture buffer is malformed",
       {{"source_dimensions", "4x2"}, {"stride", "12"}, {"buffer_bytes", "32"}}},
      {{4, 2, 16, Bytes(31)},
       "screenshot capture buffer is malformed",
       {{"source_dimensions", "4x2"}, {"stride", "16"}, {"buffer_bytes", "31"}}},
      {{-4, 2, 16, Bytes(32)},
       "screenshot capture buffer is malformed",
       {{"source_dimensions", "-4x2"}, {"stride", "16"}, {"buffer_bytes", "32"}}},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recorder.compress(c.image));
    auto log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(recorder.calls.empty());
    ASSERT_EQ(recorder.reports.size(), 1u) << c.message;
    EXPECT_EQ(recorder.reports[0].source, "screenshot.capture");
    EXPECT_EQ(recorder.reports[0].message, c.message);
    EXPECT_EQ(recorder.reports[0].extras, c.extras);
    if (c.image.width == 0 || c.image.height == 0) {
      auto dims = std::to_string(c.image.width) + "x" + std::to_string(c.image.height);
      EXPECT_NE(log.find("[screenshot] skipping zero-sized capture (" + dims + ")\n"), std::string::npos)
          << log;
    }
  }
  // The last row needs no padding after its pixels.
  Recorder recorder;
  EXPECT_TRUE(recorder.compress({4, 2, 20, Bytes(36, 200)}));
}

TEST(WebpLadder, FlatColourProbeSamplesAboutAThousandPixels) {
  struct Case {
    const char* name;
    platform::RgbaImage image;
    bool flat;
  };
  auto with = [](platform::RgbaImage image, std::vector<int> indices,
                 std::array<std::uint8_t, 4> colour = {9, 9, 9, 255}) {
    for (int index : indices) paint(image, index, colour);
    return image;
  };
  std::vector<int> odd;
  for (int i = 1; i < 2000; i += 2) odd.push_back(i);
  Case cases[] = {
      {"1x1", solid(1, 1, {10, 20, 30, 255}), true},
      {"999 pixels, last differs", with(solid(37, 27, {10, 20, 30, 255}), {998}), false},
      {"2000 pixels, odd ones differ", with(solid(50, 40, {10, 20, 30, 255}), odd), true},
      {"2000 pixels, pixel 1000 differs", with(solid(50, 40, {10, 20, 30, 255}), {1000}), false},
      {"padded rows", solid(30, 30, {10, 20, 30, 255}, 8), true},
      {"only alpha differs", with(solid(30, 30, {10, 20, 30, 255}), {450}, {10, 20, 30, 0}), false},
  };
  // Padding bytes are never pixels, whatever they hold.
  for (int y = 0; y < 30; ++y) std::memset(&cases[4].image.pixels[y * cases[4].image.stride + 120], 77, 8);

  for (const auto& c : cases) {
    Recorder recorder;
    testing::internal::CaptureStderr();
    auto shot = recorder.compress(c.image);
    auto log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(shot) << c.name;  // a flat image is still encoded
    EXPECT_EQ(decoded_size(shot->bytes), std::make_pair(c.image.width, c.image.height)) << c.name;
    ASSERT_EQ(recorder.reports.size(), c.flat ? 1u : 0u) << c.name;
    if (!c.flat) continue;
    auto dims = std::to_string(c.image.width) + "x" + std::to_string(c.image.height);
    EXPECT_EQ(recorder.reports[0].source, "screenshot.quality");
    EXPECT_EQ(recorder.reports[0].message, "screenshot is a single flat colour — likely a blank capture");
    EXPECT_EQ(recorder.reports[0].extras,
              (obs::Extras{{"colour_rgba", "10,20,30,255"}, {"source_dimensions", dims}}));
    EXPECT_NE(log.find("[screenshot] capture is a flat colour 10,20,30,255 (" + dims + ")\n"),
              std::string::npos)
        << c.name;
  }
}

TEST(WebpLadder, ExtremeAspectImagesStayWithinWebpLimits) {
  // Wider than WebP can hold: only resized pictures may reach the encoder.
  for (auto [width, height, want_width, want_height] :
       {std::tuple{20000, 40, 1366, 3}, std::tuple{30, 17000, 2, 1366}}) {
    Recorder recorder;
    auto shot = recorder.compress(noise(width, height));
    ASSERT_TRUE(shot);
    EXPECT_EQ(decoded_size(shot->bytes), std::make_pair(want_width, want_height));
    EXPECT_EQ(std::make_pair(int(shot->width), int(shot->height)), std::make_pair(want_width, want_height));
    EXPECT_LE(shot->bytes.size(), trackers::WEBP_CAP_BYTES);
  }
}

TEST(WebpLadder, NoiseBeyondTheCapShipsTheSmallestRealEncoding) {
  Recorder recorder;
  testing::internal::CaptureStderr();
  auto shot = recorder.compress(noise(600, 600));
  testing::internal::GetCapturedStderr();
  ASSERT_TRUE(shot);
  EXPECT_EQ(recorder.calls.size(), 5u);
  EXPECT_GT(shot->bytes.size(), trackers::WEBP_CAP_BYTES);
  EXPECT_EQ(decoded_size(shot->bytes), std::make_pair(int(shot->width), int(shot->height)));
  ASSERT_FALSE(recorder.reports.empty());
  EXPECT_EQ(recorder.reports.back().extras[0].second, std::to_string(shot->bytes.size()));
  EXPECT_EQ(recorder.reports.back().extras[1], (std::pair<std::string, std::string>{"cap_bytes", "51200"}));
}

}  // namespace
