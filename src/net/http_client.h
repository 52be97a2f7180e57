#pragma once
// HttpClient: the one owner of libcurl in the program; the service client, the error reports and
// the updater all send through it.
//
// Ownership: the client owns a small pool of idle easy handles (and with them libcurl's open
// connections, so consecutive requests reuse them); they are freed with the client. Requests and
// responses are plain values owned by the caller.
// Threads: send() may be called from several threads at once; each call takes its own handle.
// A moved-from client may only be destroyed or assigned to.
// Defaults as the service client wants them: system trust store, proxies from http_proxy,
// https_proxy and no_proxy, up to 10 redirects followed (the Authorization header is only sent to
// the host and port of the original URL; a request with a body fails rather than follow a redirect
// to another scheme, host or port), only http and https. Headers are the caller's: libcurl adds
// none beyond Host, Content-Length and the configured User-Agent.
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "net/http_request.h"
#include "net/http_response.h"

namespace net {

struct HttpClientOptions {
  std::chrono::milliseconds timeout{0};           // whole request, body included; 0: none
  std::chrono::milliseconds connect_timeout{0};   // 0: libcurl's default
  bool follow_redirects = true;                   // false: a 3xx comes back as it is
  long max_redirects = 10;                        // one more is a transport error
  std::size_t max_body_bytes = 32 * 1024 * 1024;  // a longer response body is a transport error
  std::string user_agent;                         // empty: no User-Agent header
  bool https_only = false;                        // true: http is refused, redirects included
  std::string ca_file;                            // only this authority; empty: the system's trust store
  bool error_status_fails = false;                // true: a status of 400 or more is a transport error
};

class HttpClient {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();
  HttpClient(HttpClient&&) noexcept;
  HttpClient& operator=(HttpClient&&) noexcept;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  const HttpClientOptions& options() const { return options_; }

  // A response of any status, or why none arrived. A request whose URL, header names or values, or
  // bearer token cannot be sent as given fails with TransportFailure::InvalidRequest before
  // anything goes out.
  HttpResult send(const HttpRequest& request) const;

 private:
  struct HandlePool;

  HttpClientOptions options_;
  std::unique_ptr<HandlePool> pool_;
};

}  // namespace net
