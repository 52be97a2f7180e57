#include "util/crypto.h"

#include <gtest/gtest.h>

TEST(Crypto, KnownDigests) {
  EXPECT_EQ(util::sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(util::sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  auto md5 = util::md5("abc");
  EXPECT_EQ(util::hex_lower(md5), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(Crypto, Base64RoundTripsAndRejectsGarbage) {
  struct Case {
    std::string plain, encoded;
  };
  for (const auto& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{std::string("\0\xff", 2), "AP8="}}) {
    EXPECT_EQ(util::base64_encode(c.plain), c.encoded);
    EXPECT_EQ(util::base64_decode(c.encoded), c.plain);
  }
  for (const char* bad : {"Zg=", "Z===", "Zm9v!", "Zg==Zg==", "=Zg="}) {
    EXPECT_FALSE(util::base64_decode(bad)) << bad;
  }
}
