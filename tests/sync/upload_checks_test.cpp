#include "sync/upload_checks.h"

#include <gtest/gtest.h>

using net::NameValueList;
using syncing::screenshots::upload_headers;
using syncing::screenshots::upload_url;

namespace {

constexpr const char* kMd5 = "1B2M2Y8AsgTpgAmY7PhCfg==";
using Headers = util::record::Entries<std::string>;

Headers good_headers() {
  return {{"Content-Type", "image/webp"},
          {"CONTENT-LENGTH", "1234"},
          {"content-md5", kMd5},
          {"If-None-Match", "*"}};
}

}  // namespace

TEST(UploadUrl, AcceptsHttpsAndPlainHttpToThisMachine) {
  const struct {
    const char* given;
    const char* sent;
  } cases[] = {
      {"https://store.example.com:8443/a/b?sig=1&x=%20", "https://store.example.com:8443/a/b?sig=1&x=%20"},
      {"http://127.0.0.1:9000/up", "http://127.0.0.1:9000/up"},
      {"http://127.9.9.9/up", "http://127.9.9.9/up"},
      {"http://[::1]:8080/up", "http://[::1]:8080/up"},
      {"http://LOCALHOST/up", "http://localhost/up"},
      {"HTTPS://Store.Example.com", "https://store.example.com/"},
  };
  for (const auto& c : cases) {
    auto url = upload_url(c.given);
    ASSERT_TRUE(url) << c.given;
    EXPECT_EQ(url->str(), c.sent);
  }
}

TEST(UploadUrl, RefusesEveryOtherDestination) {
  for (const char* given : {
           "http://store.example.com/up",
           "http://[::ffff:127.0.0.1]/up",
           "http://api.localhost/up",
           "http://localhost.example.com/up",
           "http://128.0.0.1/up",
           "https://user@store.example.com/up",
           "https://user:pass@store.example.com/up",
           "https://:pass@store.example.com/up",
           "https://store.example.com/up#",
           "https://store.example.com/up#part",
           "ftp://store.example.com/up",
           "/relative/up",
           "store.example.com/up",
           "data:image/webp;base64,AAAA",
           "mailto:someone@example.com",
           "",
       }) {
    auto url = upload_url(given);
    ASSERT_FALSE(url) << given;
    EXPECT_EQ(url.error(), "invalid screenshot upload destination") << given;
  }
}

TEST(UploadHeaders, GivesTheFourHeadersWhateverTheCaseOfTheirNames) {
  auto headers = upload_headers(good_headers(), 1234, kMd5);
  ASSERT_TRUE(headers) << headers.error();
  EXPECT_EQ(*headers, (net::NameValueList{{"content-type", "image/webp"},
                                          {"content-length", "1234"},
                                          {"content-md5", kMd5},
                                          {"if-none-match", "*"}}));

  Headers empty_file = good_headers();
  empty_file[1].second = "0";
  EXPECT_TRUE(upload_headers(empty_file, 0, kMd5));
}

TEST(UploadHeaders, RefusalTexts) {
  const auto with = [](std::size_t index, std::string name, std::string value) {
    Headers headers = good_headers();
    headers[index] = {std::move(name), std::move(value)};
    return headers;
  };
  const auto plus = [](std::string name, std::string value) {
    Headers headers = good_headers();
    headers.emplace_back(std::move(name), std::move(value));
    return headers;
  };
  const auto without_last = [] {
    Headers headers = good_headers();
    headers.pop_back();
    return headers;
  };
  const struct {
    const char* what;
    Headers headers;
    const char* error;
  } cases[] = {
      {"blank in a name", with(0, "Content Type", "image/webp"), "invalid screenshot upload header"},
      {"empty name", with(3, "", "*"), "invalid screenshot upload header"},
      {"non-ASCII name", with(3, "if-none-m\xc3\xa4tch", "*"), "invalid screenshot upload header"},
      {"fifth header", plus("x-amz-acl", "private"), "unsupported screenshot upload header"},
      {"type with a parameter", with(0, "content-type", "image/webp; q=1"),
       "screenshot upload metadata does not match the image"},
      {"length with a leading zero", with(1, "content-length", "01234"),
       "screenshot upload metadata does not match the image"},
      {"other digest", with(2, "content-md5", "AAAAAAAAAAAAAAAAAAAAAA=="),
       "screenshot upload metadata does not match the image"},
      {"if-none-match other than *", with(3, "if-none-match", "\"abc\""),
       "screenshot upload metadata does not match the image"},
      {"same name twice", with(3, "CONTENT-type", "image/webp"), "duplicate screenshot upload header"},
      {"without if-none-match", without_last(), "incomplete screenshot upload headers"},
      {"empty object", {}, "incomplete screenshot upload headers"},
  };
  for (const auto& c : cases) {
    auto headers = upload_headers(c.headers, 1234, kMd5);
    ASSERT_FALSE(headers) << c.what;
    EXPECT_EQ(headers.error(), c.error) << c.what;
  }
}
