#include "sync/json_answer.h"

#include "net/curl_request.h"
#include "util/json_reader.h"

namespace syncing {

std::string request_url_text(const std::string& url, const net::NameValueList& query) {
  auto full = net::curl_url_for(url, query);
  return full ? std::move(*full) : url;
}

std::string decode_error_text(std::string_view request_url) {
  return "error decoding response body for url (" + std::string(request_url) + ")";
}

std::string json_body_text(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

util::Result<nlohmann::ordered_json> read_any_json_answer(const net::HttpResponse& response,
                                                          std::string_view request_url) {
  // The strict reader first: it refuses what nlohmann would let through (invalid UTF-8 escapes,
  // trailing garbage) by the same rules as the records.
  try {
    util::json::Reader reader(response.body);
    reader.skip_value();
    reader.finish();
    return nlohmann::ordered_json::parse(response.body);
  } catch (const util::json::DecodeFailure&) {
  } catch (const nlohmann::json::exception&) {
  }
  return util::err(decode_error_text(request_url));
}

util::Result<nlohmann::ordered_json> read_json_answer_or_null(const net::HttpResponse& response,
                                                              std::string_view request_url) {
  if (response.body.find_first_not_of(" \t\r\n") == std::string::npos) return nlohmann::ordered_json();
  return read_any_json_answer(response, request_url);
}

}  // namespace syncing
