#pragma once
// Reading back a screenshot the capture saved: its bytes and its pixels.
#include <webp/decode.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace support {

inline std::string read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Decoded {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

inline Decoded decode(const std::string& webp) {
  Decoded out;
  std::uint8_t* pixels = WebPDecodeRGBA(reinterpret_cast<const std::uint8_t*>(webp.data()), webp.size(),
                                        &out.width, &out.height);
  if (pixels) out.rgba.assign(pixels, pixels + std::size_t(out.width) * out.height * 4);
  WebPFree(pixels);
  return out;
}

}  // namespace support
