// Replays the fuzzing seed corpus of the request bodies through the fuzz target's own step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "../../fuzz/ingest_entry.h"

namespace {

TEST(IngestCorpus, EverySeedKeepsTheBodyReadersPromises) {
  const auto corpus = std::filesystem::path(ORV_FUZZ_CORPUS_DIR) / "ingest";
  int seeds = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fuzz::ingest_body_one(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        << entry.path();
    ++seeds;
  }
  EXPECT_GT(seeds, 0) << corpus;
}

}  // namespace
