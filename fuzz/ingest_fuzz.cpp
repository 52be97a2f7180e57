// libFuzzer target for the loopback server's request bodies; see cmake/fuzz.cmake.
#include <cstdlib>

#include "ingest_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::ingest_body_one(data, size)) std::abort();
  return 0;
}
