#include "obs/http_transport.h"

#include <curl/curl.h>

#include <memory>

#include "util/clock.h"

namespace obs {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) {
  return size * count;
}

int abort_when_stopped(void* stopped, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(stopped)->load() ? 1 : 0;
}

}  // namespace

HttpTransport::HttpTransport(Dsn dsn) : dsn_(std::move(dsn)) {
  static const bool curl_ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)curl_ready;
}

bool HttpTransport::shutdown(std::chrono::milliseconds) {
  stopped_ = true;
  return true;
}

void HttpTransport::send_envelope(Envelope envelope) {
  if (stopped_) return;
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return;
  envelope.header["sent_at"] = rfc3339_utc(util::system_clock().now_unix_ms());
  std::string body = serialize(envelope);
  std::string url = dsn_.envelope_url();
  std::string auth = "X-Sentry-Auth: " + dsn_.auth_header();
  curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/x-sentry-envelope");
  list = curl_slist_append(list, auth.c_str());
  std::unique_ptr<curl_slist, HeaderListDeleter> headers(list);
  CURL* handle = curl.get();
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDS, body.data());
  curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, discard_body);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT, 30L);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, abort_when_stopped);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &stopped_);
  curl_easy_perform(handle);  // the outcome is not ours to show
}

}  // namespace obs
