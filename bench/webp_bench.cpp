// Cost of fitting one screenshot under the WebP cap, for screens generated here: dense text with
// UI bars at 1080p and 1440p, and a photo-like desktop (gradients plus sensor-like noise).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>

#include "platform/rgba_image.h"
#include "trackers/webp_ladder.h"

namespace {

using Colour = std::array<std::uint8_t, 3>;

class Canvas {
 public:
  Canvas(int width, int height, Colour background) {
    image_.width = width;
    image_.height = height;
    image_.stride = width * 4;
    image_.pixels.resize(static_cast<std::size_t>(image_.stride) * height);
    fill(0, 0, width, height, background);
  }

  void set(int x, int y, Colour colour) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) return;
    auto* pixel =
        &image_.pixels[static_cast<std::size_t>(y) * image_.stride + static_cast<std::size_t>(x) * 4];
    pixel[0] = colour[0];
    pixel[1] = colour[1];
    pixel[2] = colour[2];
    pixel[3] = 255;
  }
  void fill(int x, int y, int width, int height, Colour colour) {
    for (int row = y; row < y + height; ++row)
      for (int column = x; column < x + width; ++column) set(column, row, colour);
  }
  platform::RgbaImage take() { return std::move(image_); }

 private:
  platform::RgbaImage image_;
};

// A 6x10 glyph cell of one-pixel strokes, with grey fringes like anti-aliased type.
using Glyph = std::array<std::array<std::uint8_t, 6>, 10>;

std::vector<Glyph> make_font(std::mt19937& random) {
  std::vector<Glyph> font(40);
  for (auto& glyph : font) {
    glyph = {};
    int strokes = 2 + static_cast<int>(random() % 3);
    for (int s = 0; s < strokes; ++s) {
      bool vertical = random() % 2;
      int at = 1 + static_cast<int>(random() % 4);
      int from = 1 + static_cast<int>(random() % 3), to = 5 + static_cast<int>(random() % 4);
      for (int i = vertical ? from : 0; i < (vertical ? to : 5); ++i) {
        int row = vertical ? i : at + 2, column = vertical ? at : i;
        glyph[row][column] = 255;
        if (column + 1 < 6 && glyph[row][column + 1] == 0) glyph[row][column + 1] = 90;
      }
    }
  }
  return font;
}

Colour blend(Colour ink, Colour paper, std::uint8_t coverage) {
  Colour out{};
  for (int c = 0; c < 3; ++c)
    out[c] = static_cast<std::uint8_t>((ink[c] * coverage + paper[c] * (255 - coverage)) / 255);
  return out;
}

// Writes words until the width is used up or, with odds 1 in `break_odds` after each word, the line ends.
void write_text(Canvas& canvas, const std::vector<Glyph>& font, std::mt19937& random, int x, int y, int width,
                Colour ink, Colour paper, unsigned break_odds = 12) {
  int cursor = x;
  while (cursor + 6 < x + width) {
    int word = 2 + static_cast<int>(random() % 9);
    for (int letter = 0; letter < word && cursor + 6 < x + width; ++letter, cursor += 7) {
      const auto& glyph = font[random() % font.size()];
      for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 6; ++column)
          if (glyph[row][column]) canvas.set(cursor + column, y + row, blend(ink, paper, glyph[row][column]));
    }
    cursor += 5;
    if (random() % break_odds == 0) break;
  }
}

// An editor-like screen: title bar, tab strip, sidebar list, a text body and a status bar. Body lines
// end after each word with odds 1 in `break_odds`: 12 fills nearly every line (prose, logs), 3 gives
// short indented lines (source code).
platform::RgbaImage text_screen(int width, int height, unsigned break_odds) {
  std::mt19937 random(7);
  const auto font = make_font(random);
  const Colour paper{248, 248, 246}, sidebar{236, 238, 242}, bar{40, 44, 52}, ink{32, 34, 40};
  Canvas canvas(width, height, paper);
  canvas.fill(0, 0, width, 34, bar);
  write_text(canvas, font, random, 12, 12, 400, {220, 220, 220}, bar);
  canvas.fill(0, 34, width, 30, {225, 228, 232});
  for (int tab = 0; tab < 6; ++tab)
    write_text(canvas, font, random, 20 + tab * 180, 44, 140, ink, {225, 228, 232});
  const int side = width / 7;
  canvas.fill(0, 64, side, height - 64, sidebar);
  for (int y = 76; y + 24 < height - 26; y += 22)
    write_text(canvas, font, random, 16, y, side - 30, ink, sidebar);
  const std::array<Colour, 4> inks{ink, ink, Colour{20, 90, 200}, Colour{160, 40, 120}};
  for (int y = 76; y + 18 < height - 26; y += 18) {
    write_text(canvas, font, random, side + 24 + static_cast<int>(random() % 4) * 28, y, width - side - 80,
               inks[random() % inks.size()], paper, break_odds);
  }
  canvas.fill(0, height - 26, width, 26, {0, 122, 204});
  write_text(canvas, font, random, 10, height - 18, width / 2, {255, 255, 255}, {0, 122, 204});
  return canvas.take();
}

// A photo-like desktop: smooth colour waves, finer texture and per-pixel noise.
platform::RgbaImage photo_screen(int width, int height) {
  std::mt19937 random(11);
  std::normal_distribution<float> noise(0.0f, 10.0f);
  Canvas canvas(width, height, {0, 0, 0});
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      float u = static_cast<float>(x) / width, v = static_cast<float>(y) / height;
      // Fine ripples stand in for foliage and fabric: detail that survives downscaling.
      float detail = 22 * std::sin(61 * u) * std::sin(47 * v) + 14 * std::sin(173 * u + 97 * v);
      float base[3] = {120 + 90 * std::sin(3.1f * u + 1.3f * v) + detail,
                       110 + 80 * std::sin(2.3f * v - 1.7f * u + 0.5f) + detail,
                       130 + 70 * std::cos(4.0f * u * v + 2.0f * v) - detail};
      Colour colour{};
      for (int c = 0; c < 3; ++c)
        colour[c] = static_cast<std::uint8_t>(std::clamp(base[c] + noise(random), 0.0f, 255.0f));
      canvas.set(x, y, colour);
    }
  }
  return canvas.take();
}

void run_ladder(benchmark::State& state, const platform::RgbaImage& image) {
  std::size_t bytes = 0;
  std::uint32_t encoded_width = 0;
  int encodings = 0;
  int last_quality = 0;
  trackers::WebpLadder ladder(
      [&](trackers::WebpPicture& picture, int quality) {
        ++encodings;
        last_quality = quality;
        return picture.encode_lossy(quality);
      },
      [](std::string_view, const obs::Extras&, std::string_view) {});
  for (auto _ : state) {
    encodings = 0;
    auto shot = ladder.compress(image);
    benchmark::DoNotOptimize(shot);
    bytes = shot ? shot->bytes.size() : 0;
    encoded_width = shot ? shot->width : 0;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["width"] = encoded_width;
  state.counters["encodings"] = encodings;
  state.counters["quality"] = last_quality;
  state.counters["fits"] = bytes > 0 && bytes <= trackers::WEBP_CAP_BYTES ? 1 : 0;
}

BENCHMARK_CAPTURE(run_ladder, dense_text_1080p, text_screen(1920, 1080, 12))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_ladder, dense_text_1440p, text_screen(2560, 1440, 12))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_ladder, code_text_1080p, text_screen(1920, 1080, 3))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_ladder, code_text_1440p, text_screen(2560, 1440, 3))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(run_ladder, photo_1080p, photo_screen(1920, 1080))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
