#include "sync/backend_error.h"

#include <gtest/gtest.h>

#include "net/http_status.h"

TEST(BackendErrorText, PrefixReasonAndBody) {
  const struct {
    long status;
    std::string body, text;
  } cases[] = {
      {403, "{\"error\":\"no\"}", "rejected: backend returned 403 Forbidden: {\"error\":\"no\"}"},
      {404, "", "rejected: backend returned 404 Not Found"},
      {400, "", "rejected: backend returned 400 Bad Request"},
      {409, "taken", "rejected: backend returned 409 Conflict: taken"},
      {413, "", "rejected: backend returned 413 Payload Too Large"},
      {422, "", "rejected: backend returned 422 Unprocessable Entity"},
      {499, "", "rejected: backend returned 499 <unknown status code>"},
      {401, "", "backend returned 401 Unauthorized"},
      {401, "expired", "backend returned 401 Unauthorized: expired"},
      {408, "", "backend returned 408 Request Timeout"},
      {429, "", "backend returned 429 Too Many Requests"},
      {500, "", "backend returned 500 Internal Server Error"},
      {503, "down", "backend returned 503 Service Unavailable: down"},
      {302, "", "backend returned 302 Found"},
      {599, "", "backend returned 599 <unknown status code>"},
      {500, "  padded\n", "backend returned 500 Internal Server Error:   padded\n"},  // nothing trimmed
      {400, "bad \xFF byte", "rejected: backend returned 400 Bad Request: bad \xEF\xBF\xBD byte"},
  };
  for (const auto& c : cases) EXPECT_EQ(syncing::backend_error_text(c.status, c.body), c.text) << c.status;
}

TEST(CanonicalReason, KnownAndUnknownCodes) {
  EXPECT_EQ(net::canonical_reason(200), "OK");
  EXPECT_EQ(net::canonical_reason(100), "Continue");
  EXPECT_EQ(net::canonical_reason(511), "Network Authentication Required");
  EXPECT_EQ(net::canonical_reason(306), "");
  EXPECT_EQ(net::canonical_reason(0), "");
  EXPECT_EQ(net::canonical_reason(999), "");
}
