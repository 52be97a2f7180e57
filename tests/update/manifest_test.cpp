#include "update/manifest.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kPlatform = "linux-x86_64";

std::string manifest(const std::string& entry, const std::string& version = "\"1.7.23\"") {
  return R"({"version": )" + version + R"(, "date": "2026-12-01T10:00:00Z", "notes": "Fixes",
             "platforms": {"linux-x86_64": )" +
         entry + "}}";
}

}  // namespace

TEST(UpdateManifest, ReadsThisPlatformsRelease) {
  auto release = update::parse_manifest(
      manifest(R"({"url": "https://updates.example/orvalune-1.7.23", "signature": "c2ln"})"), kPlatform);
  ASSERT_TRUE(release) << release.error();
  EXPECT_EQ(release->version, "1.7.23");
  EXPECT_EQ(release->parsed_version.patch, 23u);
  EXPECT_EQ(release->date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(release->notes, "Fixes");
  EXPECT_EQ(release->url, "https://updates.example/orvalune-1.7.23");
  EXPECT_EQ(release->signature, "c2ln");

  auto bare = update::parse_manifest(
      R"({"version": "1.7.23", "platforms": {"linux-x86_64": {"url": "https://h/x", "signature": "s"}}})",
      kPlatform);
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_FALSE(bare->date);
  EXPECT_FALSE(bare->notes);
}

TEST(UpdateManifest, RefusesWhatItCannotTrust) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string deep = std::string(100, '[') + std::string(100, ']');
  for (const auto& c : std::initializer_list<Case>{
           {"not json", "the release manifest is not a JSON object"},
           {"[]", "the release manifest is not a JSON object"},
           {R"({"platforms": {}})", "the release manifest has no \"version\" text"},
           {manifest(R"({"url": "https://h/x", "signature": "s"})", "\"1.7\""),
            "the release manifest's version is not a version: 1.7"},
           {R"({"version": "1.7.23"})", "the release manifest has no \"platforms\" object"},
           {R"({"version": "1.7.23", "platforms": {"linux-aarch64": {}}})",
            "the release manifest has no release for linux-x86_64"},
           {manifest(R"({"url": "http://h/x", "signature": "s"})"), "the release address must use https"},
           {manifest(R"({"url": "https://h/x"})"),
            "the release manifest has no \"signature\" text for linux-x86_64"},
           {manifest(R"({"url": 7, "signature": "s"})"),
            "the release manifest has no \"url\" text for linux-x86_64"},
           {R"({"version": "1.7.23", "x": )" + deep + "}", "the release manifest is nested too deeply"},
           {std::string(update::kMaxManifestBytes + 1, ' '), "the release manifest is too large"},
       }) {
    auto release = update::parse_manifest(c.text, kPlatform);
    ASSERT_FALSE(release) << c.text.substr(0, 80);
    EXPECT_EQ(release.error(), c.error);
  }
}
