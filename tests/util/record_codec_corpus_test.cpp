// Replays the fuzzing seed corpus through the fuzz target's own step, so every build checks it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/record_codec_entry.h"

namespace {

TEST(RecordCodecCorpus, EverySeedKeepsTheCodecsPromises) {
  const auto corpus = std::filesystem::path(ORV_FUZZ_CORPUS_DIR) / "record_codec";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fuzz::record_codec_one(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        << entry.path();
    ++seeds;
  }
  EXPECT_GT(seeds, 0) << corpus;
}

}  // namespace
