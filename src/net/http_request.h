#pragma once
// One HTTP request as its caller builds it; HttpClient sends it.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "net/body_sink.h"

namespace net {

enum class HttpMethod { Get, Post, Put, Patch, Delete };

using NameValueList = std::vector<std::pair<std::string, std::string>>;

// A body sent as given. An empty content type sends no Content-Type header.
struct RawBody {
  std::string bytes;
  std::string content_type;

  static RawBody json(std::string text) { return {std::move(text), "application/json"}; }
};

// One part of a multipart/form-data body: a text field, or bytes with a file name.
struct FormPart {
  std::string name;
  std::string data;
  std::optional<std::string> filename;
  std::optional<std::string> content_type;

  static FormPart text(std::string name, std::string value) { return {std::move(name), std::move(value)}; }
  static FormPart file(std::string name, std::string filename, std::string content_type, std::string bytes) {
    return {std::move(name), std::move(bytes), std::move(filename), std::move(content_type)};
  }
};

// Parts are sent in this order.
struct FormBody {
  std::vector<FormPart> parts;
};

using HttpBody = std::variant<std::monostate, RawBody, FormBody>;

struct HttpRequest {
  HttpMethod method = HttpMethod::Get;
  // A method outside the enum (an HTTP token such as "OPTIONS"), sent as given; overrides `method`.
  std::string extension_method;
  std::string url;
  NameValueList query;  // appended form-encoded, in this order; none adds no "?"
  NameValueList headers;
  std::string bearer_token;  // sent as "Authorization: Bearer ..." when not empty; never shown in errors
  HttpBody body;
  // Override the client's limits for this request (zero: no limit / libcurl's default).
  std::optional<std::chrono::milliseconds> timeout;
  std::optional<std::chrono::milliseconds> connect_timeout;
  // Takes the response body as it arrives; HttpResponse::body then stays empty. Not owned.
  BodySink* body_sink = nullptr;
  // Asked now and then while the transfer runs; false stops it (TransportFailure::Aborted).
  std::function<bool()> keep_going;
};

}  // namespace net
