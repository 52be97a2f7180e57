#include "sync/device_id.h"

#include <gtest/gtest.h>

#include <set>

#include "util/uuid.h"

TEST(ScopedDeviceId, IsAVersion8UuidOfTheZeroSeparatedFields) {
  // SHA-256 of the ten bytes 61 62 63 00 78 00 75 00 62 00, first 16 bytes, version and variant set.
  const std::string id = syncing::scoped_device_id("abc", "x", "u", "b");
  EXPECT_EQ(id, "e3fbbd80-456b-8822-b3c8-35c1327a2345");
  EXPECT_EQ(util::Uuid::parse(id)->version(), 8);

  auth::Session session;
  session.backend_url = "x";
  session.view.user_id = "u";
  EXPECT_EQ(syncing::scoped_device_id("abc", session, "b"), id);
}

TEST(ScopedDeviceId, EachFieldChangesTheId) {
  const std::set<std::string> ids = {
      syncing::scoped_device_id("abc", "x", "u", "b"),
      syncing::scoped_device_id("abd", "x", "u", "b"),
      syncing::scoped_device_id("abc", "y", "u", "b"),
      syncing::scoped_device_id("abc", "x", "v", "b"),
      syncing::scoped_device_id("abc", "x", "u", "c"),
      // The separators keep field boundaries apart.
      syncing::scoped_device_id("ab", "cx", "u", "b"),
  };
  EXPECT_EQ(ids.size(), 6u);
}
