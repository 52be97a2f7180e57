#pragma once
// One captured image: 8-bit RGBA, row by row, `stride` bytes from one row to the next. Captures
// of the desktop always carry alpha 255.
#include <cstdint>
#include <vector>

namespace platform {

struct RgbaImage {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> pixels;
};

}  // namespace platform
