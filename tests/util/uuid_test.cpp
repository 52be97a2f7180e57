#include "util/uuid.h"

#include <gtest/gtest.h>

#include <set>

using util::Uuid;

TEST(Uuid, V4IsRandomAndVersioned) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    auto id = Uuid::v4();
    EXPECT_EQ(id.version(), 4);
    EXPECT_EQ(id.bytes()[8] & 0xc0, 0x80);
    seen.insert(id.str());
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, V8KeepsCallerBytesButVersionAndVariant) {
  std::array<std::uint8_t, 16> bytes;
  bytes.fill(0xff);
  auto id = Uuid::v8(bytes);
  EXPECT_EQ(id.str(), "ffffffff-ffff-8fff-bfff-ffffffffffff");
}

TEST(Uuid, ParsesEveryFormAndFormatsLowerCase) {
  const std::string expected = "67e55044-10b1-426f-9247-bb680e5fe0c8";
  for (const char* text : {"67e55044-10b1-426f-9247-bb680e5fe0c8", "67E55044-10B1-426F-9247-BB680E5FE0C8",
                           "67e5504410b1426f9247bb680e5fe0c8", "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
                           "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8"}) {
    auto parsed = Uuid::parse(text);
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->str(), expected);
  }
  EXPECT_EQ(Uuid::parse(expected)->simple(), "67e5504410b1426f9247bb680e5fe0c8");
}

TEST(Uuid, RejectsMalformedText) {
  for (const char* text : {"", "67e55044-10b1-426f-9247-bb680e5fe0c", "67e55044x10b1-426f-9247-bb680e5fe0c8",
                           "g7e55044-10b1-426f-9247-bb680e5fe0c8", "{67e55044-10b1-426f-9247-bb680e5fe0c8",
                           "67e5504410b1-426f-9247-bb680e5fe0c8-", "urn:uuid:"}) {
    EXPECT_FALSE(Uuid::parse(text)) << text;
  }
}
