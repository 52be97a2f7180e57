#pragma once
// What HttpClient gives back: a response of any status, or the transport failure that kept it from
// arriving.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "net/http_request.h"

namespace net {

struct HttpResponse {
  long status = 0;
  std::string reason;     // from the status line; the standard phrase when the server sent none
  NameValueList headers;  // of the final response, in arrival order
  std::string body;

  bool success() const { return status >= 200 && status <= 299; }
  // First header of that name, compared without regard to case.
  std::optional<std::string_view> header(std::string_view name) const;
};

enum class TransportFailure {
  InvalidRequest,  // URL, header or token refused before anything was sent
  Connect,         // name resolution, connection or TLS set-up
  Certificate,     // the host's certificate is not trusted
  SchemeRefused,   // https only: an address or redirect that is not https, or an HTTP/0.9 answer
  Timeout,         // a time limit ran out
  BodyTooLarge,    // the response body passed the client's cap
  CutOff,          // the body ended before the length the host announced
  Aborted,         // the request's keep_going said stop
  BodyRefused,     // the request's body sink refused a chunk; the description is its error
  Other,           // anything else the transport reports (dropped connection, protocol error, ...)
};

struct TransportError {
  TransportFailure kind = TransportFailure::Other;
  std::string description;  // the transport's own words; never holds the bearer token
  bool connected = false;   // a connection to the host had been made

  bool timed_out() const { return kind == TransportFailure::Timeout; }
  // The service client's text for a request that was not sent or not answered.
  std::string text() const { return "network error: " + description; }
};

class [[nodiscard]] HttpResult {
 public:
  HttpResult(HttpResponse response) : state_(std::move(response)) {}
  HttpResult(TransportError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  HttpResponse& response() & { return std::get<0>(state_); }
  const HttpResponse& response() const& { return std::get<0>(state_); }
  HttpResponse&& response() && { return std::get<0>(std::move(state_)); }
  HttpResponse* operator->() { return &response(); }
  const HttpResponse* operator->() const { return &response(); }

  const TransportError& error() const { return std::get<1>(state_); }

 private:
  std::variant<HttpResponse, TransportError> state_;
};

}  // namespace net
