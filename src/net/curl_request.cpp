#include "net/curl_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <string_view>

namespace net {
namespace {

struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
struct CurlStringDeleter {
  void operator()(char* text) const { curl_free(text); }
};
using UrlPtr = std::unique_ptr<CURLU, UrlDeleter>;
using CurlString = std::unique_ptr<char, CurlStringDeleter>;

// ASCII only, whatever the process locale says.
bool is_ascii_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool is_token_char(char c) {
  return is_ascii_alnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A value may not end the header line early or smuggle in another one.
bool is_single_line(std::string_view value) {
  return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool has_header(const NameValueList& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return ascii_iequals(h.first, name); });
}

std::string url_part(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, flags) != CURLUE_OK) return {};
  const CurlString text(raw);
  return text.get();
}

}  // namespace

bool ascii_iequals(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool is_http_token(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

std::string form_encode(const NameValueList& pairs) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  const auto encode = [&out](std::string_view text) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (is_ascii_alnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
        out += c;
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0f];
      }
    }
  };
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i > 0) out += '&';
    encode(pairs[i].first);
    out += '=';
    encode(pairs[i].second);
  }
  return out;
}

util::Result<std::string> curl_url_for(const std::string& text, const NameValueList& query) {
  if (text.empty()) return util::err("invalid URL: empty");
  if (text.find('\0') != std::string::npos) return util::err("invalid URL: contains a NUL byte");
  std::string full = text;
  if (!query.empty()) {
    const auto fragment = std::min(full.find('#'), full.size());
    const bool has_query = full.find('?') < fragment;
    full.insert(fragment, (has_query ? "&" : "?") + form_encode(query));
  }
  UrlPtr url(curl_url());
  if (!url) return util::err("out of memory");
  if (auto rc = curl_url_set(url.get(), CURLUPART_URL, full.c_str(), 0); rc != CURLUE_OK)
    return util::err(std::string("invalid URL: ") + curl_url_strerror(rc));
  char* raw = nullptr;
  curl_url_get(url.get(), CURLUPART_SCHEME, &raw, 0);
  const CurlString scheme(raw);
  if (!scheme || (std::string_view(scheme.get()) != "http" && std::string_view(scheme.get()) != "https"))
    return util::err("unsupported URL scheme");
  return full;
}

bool same_origin(const std::string& base, const std::string& location) {
  UrlPtr from(curl_url());
  if (!from || curl_url_set(from.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return false;
  UrlPtr to(curl_url_dup(from.get()));
  // Set on a copy of the base, a relative location is resolved against it.
  if (!to || curl_url_set(to.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) return false;
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), ascii_lower);
    return text;
  };
  const auto origin = [&](CURLU* url) {
    return lower(url_part(url, CURLUPART_SCHEME)) + "://" + lower(url_part(url, CURLUPART_HOST)) + ":" +
           url_part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  };
  return origin(from.get()) == origin(to.get());
}

util::Result<std::vector<std::string>> curl_header_lines(const HttpRequest& request) {
  std::vector<std::string> lines;
  for (const auto& [name, value] : request.headers) {
    if (!is_http_token(name)) return util::err("invalid header name \"" + name + "\"");
    if (!is_single_line(value)) return util::err("invalid value for header \"" + name + "\"");
    // "Name;" is libcurl's way of sending a header with an empty value.
    lines.push_back(value.empty() ? name + ";" : name + ": " + value);
  }
  if (!request.bearer_token.empty()) {
    if (!is_single_line(request.bearer_token)) return util::err("invalid bearer token");
    lines.push_back("Authorization: Bearer " + request.bearer_token);
  }
  // Multipart bodies carry their own type with the boundary.
  if (!std::holds_alternative<FormBody>(request.body) && !has_header(request.headers, "Content-Type")) {
    const auto* raw = std::get_if<RawBody>(&request.body);
    if (raw && !raw->content_type.empty()) {
      if (!is_single_line(raw->content_type)) return util::err("invalid content type");
      lines.push_back("Content-Type: " + raw->content_type);
    } else {
      lines.push_back("Content-Type:");  // removes libcurl's form label
    }
  }
  lines.push_back("Expect:");
  if (!has_header(request.headers, "Accept")) lines.push_back("Accept:");
  return lines;
}

util::Status check_form(const FormBody& form) {
  for (const auto& part : form.parts) {
    const bool clean = is_single_line(part.name) && is_single_line(part.filename.value_or("")) &&
                       is_single_line(part.content_type.value_or(""));
    if (!clean) return util::err("invalid form part \"" + part.name + "\"");
  }
  return {};
}

}  // namespace net
