// libFuzzer target for the record codec; see cmake/fuzz.cmake.
#include <cstdlib>

#include "record_codec_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::record_codec_one(data, size)) std::abort();
  return 0;
}
