#pragma once
// Reading the JSON answer of an authenticated request. An answer that is not the JSON expected
// fails with "error decoding response body for url (<url>)"; the service has carried the request
// out by then, so callers neither undo nor repeat it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "sync/backend_client.h"
#include "util/record_codec.h"
#include "util/result.h"

namespace syncing {

// `url` with `query` appended as it goes out.
std::string request_url_text(const std::string& url, const net::NameValueList& query);
std::string decode_error_text(std::string_view request_url);
// Compact JSON for a request body; invalid UTF-8 in texts is replaced, never refused.
std::string json_body_text(const nlohmann::ordered_json& value);

template <class T>
util::Result<T> read_json_answer(const net::HttpResponse& response, std::string_view request_url) {
  auto decoded = util::record::decode<T>(response.body);
  if (!decoded) return util::err(decode_error_text(request_url));
  return decoded;
}

// Any single JSON value, for answers passed through unchanged.
util::Result<nlohmann::ordered_json> read_any_json_answer(const net::HttpResponse& response,
                                                          std::string_view request_url);
// The same, except that an answer with nothing in its body (a 204, a 200 without content) is a
// success with no value: null. For the work and billing pass-through, whose page callers tell an
// answer they need from one they do not (a delete answered 204).
util::Result<nlohmann::ordered_json> read_json_answer_or_null(const net::HttpResponse& response,
                                                              std::string_view request_url);

// The authenticated request, then its answer read as T.
template <class T>
util::Result<T> request_json(BackendClient& client, net::HttpMethod method, std::string_view path,
                             net::NameValueList query = {},
                             std::optional<std::string> json_body = std::nullopt) {
  const std::string url = request_url_text(client.url(path), query);
  auto response = client.authenticated_request(method, path, std::move(query), std::move(json_body));
  if (!response) return std::move(response).take_error();
  return read_json_answer<T>(*response, url);
}

}  // namespace syncing
