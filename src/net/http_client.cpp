#include "net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "net/curl_request.h"
#include "net/http_status.h"
#include "util/result.h"

namespace net {
namespace {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;
using MimePtr = std::unique_ptr<curl_mime, MimeDeleter>;

constexpr std::size_t kMaxIdleHandles = 4;

// libcurl's global set-up is not thread-safe on its own; every request goes through here first.
CURLcode global_init() {
  static std::once_flag once;
  static CURLcode result = CURLE_OK;
  std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return result;
}

bool is_https(std::string_view url) {
  return url.size() >= 8 && ascii_iequals(url.substr(0, 8), "https://");
}

TransportError invalid(std::string description) {
  return {TransportFailure::InvalidRequest, std::move(description)};
}

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

const char* method_name(HttpMethod method) {
  switch (method) {
    case HttpMethod::Get:
      return "GET";
    case HttpMethod::Post:
      return "POST";
    case HttpMethod::Put:
      return "PUT";
    case HttpMethod::Patch:
      return "PATCH";
    case HttpMethod::Delete:
      return "DELETE";
  }
  return "GET";
}

util::Status append(SlistPtr& list, const std::string& line) {
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (!grown) return util::err("out of memory");
  list.release();
  list.reset(grown);
  return {};
}

util::Result<SlistPtr> to_slist(const std::vector<std::string>& lines) {
  SlistPtr list;
  for (const auto& line : lines)
    if (auto added = append(list, line); !added) return std::move(added).take_error();
  return list;
}

util::Result<MimePtr> build_form(CURL* handle, const FormBody& form) {
  MimePtr mime(curl_mime_init(handle));
  if (!mime) return util::err("out of memory");
  for (const auto& part : form.parts) {
    curl_mimepart* added = curl_mime_addpart(mime.get());
    if (!added) return util::err("out of memory");
    curl_mime_name(added, part.name.c_str());
    curl_mime_data(added, part.data.data(), part.data.size());
    if (part.filename) curl_mime_filename(added, part.filename->c_str());
    if (part.content_type) curl_mime_type(added, part.content_type->c_str());
  }
  return mime;
}

// What one transfer collects; it outlives curl_easy_perform.
struct Transfer {
  CURL* handle = nullptr;
  std::size_t max_body = 0;
  bool body_too_large = false;
  BodySink* sink = nullptr;  // null: the body is collected in `body`
  bool sink_started = false;
  std::uint64_t received = 0;
  std::optional<util::Error> sink_error;
  const std::function<bool()>* keep_going = nullptr;
  // Set for a request with a body: a redirect may not carry it to another origin.
  const std::string* keep_origin_of = nullptr;
  bool redirect_refused = false;
  long status = 0;  // of the response being read
  std::string reason;
  NameValueList headers;
  std::string body;
  char error[CURL_ERROR_SIZE] = {};
};

bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Password, refresh token and pending rows travel in bodies: they go to the origin the caller
// named and nowhere else, whatever a redirect says.
bool leaves_origin(Transfer& transfer, const std::pair<std::string, std::string>& header) {
  if (!transfer.keep_origin_of || !is_followed_redirect(transfer.status)) return false;
  if (!ascii_iequals(header.first, "Location")) return false;
  if (same_origin(*transfer.keep_origin_of, header.second)) return false;
  transfer.redirect_refused = true;
  return true;
}

// Each response (every redirect, every interim 1xx) starts with its status line, so the last one
// that arrives describes the final response.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    transfer.headers.clear();
    const auto code_at = line.find(' ');
    const auto reason_at = code_at == std::string_view::npos ? code_at : line.find(' ', code_at + 1);
    transfer.status = 0;
    if (code_at != std::string_view::npos)
      std::from_chars(line.data() + code_at + 1, line.data() + line.size(), transfer.status);
    transfer.reason =
        reason_at == std::string_view::npos ? "" : std::string(trim(line.substr(reason_at + 1)));
  } else if ((line.starts_with(' ') || line.starts_with('\t')) && !transfer.headers.empty()) {
    transfer.headers.back().second += " " + std::string(trim(line));  // obsolete line folding
  } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
    transfer.headers.emplace_back(std::string(line.substr(0, colon)),
                                  std::string(trim(line.substr(colon + 1))));
    if (leaves_origin(transfer, transfer.headers.back())) return 0;  // aborts before libcurl follows
  }
  return length;
}

void start_sink(Transfer& transfer) {
  if (!transfer.sink || transfer.sink_started) return;
  transfer.sink_started = true;
  curl_off_t length = -1;
  const bool known =
      curl_easy_getinfo(transfer.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK;
  transfer.sink->started(known && length >= 0 ? std::optional<std::uint64_t>(length) : std::nullopt);
}

// Returning less than `length` makes libcurl abort the transfer.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  start_sink(transfer);
  const std::uint64_t held = transfer.sink ? transfer.received : transfer.body.size();
  if (held + length > transfer.max_body) {
    transfer.body_too_large = true;
    return 0;
  }
  if (!transfer.sink) {
    transfer.body.append(data, length);
    return length;
  }
  transfer.received += length;
  if (auto taken = transfer.sink->chunk({data, length}); !taken) {
    transfer.sink_error = std::move(taken).take_error();
    return 0;
  }
  return length;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto& transfer = *static_cast<Transfer*>(user);
  return (*transfer.keep_going)() ? 0 : 1;
}

void set_method_and_body(CURL* handle, const HttpRequest& request, curl_mime* mime) {
  const bool has_body = !std::holds_alternative<std::monostate>(request.body);
  if (const auto* raw = std::get_if<RawBody>(&request.body)) {
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(raw->bytes.size()));
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, raw->bytes.data());
  } else if (mime) {
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, mime);
  } else if (request.method != HttpMethod::Get && request.method != HttpMethod::Delete) {
    // An empty body still says "Content-Length: 0", which some servers insist on.
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t{0});
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, "");
  }
  if (!request.extension_method.empty()) {
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.extension_method.c_str());
    // A HEAD answer has no body to wait for.
    if (request.extension_method == "HEAD") curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    return;
  }
  // POST stays libcurl's own so that a 301/302/303 turns it into a GET as browsers do.
  if (request.method != HttpMethod::Post && (has_body || request.method != HttpMethod::Get))
    curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method_name(request.method));
}

TransportFailure classify(CURLcode code) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return TransportFailure::Timeout;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
      return TransportFailure::Connect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return TransportFailure::Certificate;
    case CURLE_PARTIAL_FILE:
      return TransportFailure::CutOff;
    case CURLE_ABORTED_BY_CALLBACK:
      return TransportFailure::Aborted;
    case CURLE_URL_MALFORMAT:
      return TransportFailure::InvalidRequest;
    case CURLE_FILESIZE_EXCEEDED:
      return TransportFailure::BodyTooLarge;
    default:
      return TransportFailure::Other;
  }
}

void redact(std::string& text, const std::string& secret) {
  static constexpr std::string_view kMark = "[redacted]";
  if (secret.empty()) return;
  // The search goes on after the mark, which may itself contain the secret (a token "t").
  for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at + kMark.size()))
    text.replace(at, secret.size(), kMark);
}

// Once connected, only the whole deadline can time a transfer out.
bool was_connected(CURL* handle) {
  curl_off_t connect_time = 0;
  return curl_easy_getinfo(handle, CURLINFO_CONNECT_TIME_T, &connect_time) == CURLE_OK && connect_time > 0;
}

TransportError transfer_error(CURLcode code, const Transfer& transfer, const HttpRequest& request,
                              const HttpClientOptions& options) {
  TransportError error{classify(code), "", was_connected(transfer.handle)};
  // libcurl says the same of an HTTP/0.9 answer; only a client limited to https calls it the scheme.
  if (code == CURLE_UNSUPPORTED_PROTOCOL && options.https_only) error.kind = TransportFailure::SchemeRefused;
  if (transfer.sink_error) {
    error.kind = TransportFailure::BodyRefused;
    error.description = transfer.sink_error->text;
    return error;
  }
  if (transfer.redirect_refused) {
    error.description = "refused to follow a redirect to another host with the request body";
    return error;
  }
  if (transfer.body_too_large || code == CURLE_FILESIZE_EXCEEDED) {
    error.kind = TransportFailure::BodyTooLarge;
    error.description = "response body exceeds the limit of " + std::to_string(transfer.max_body) + " bytes";
    return error;
  }
  // libcurl's own message names the host, port and cause; its generic text is the fallback.
  const std::string_view detail = trim(transfer.error);
  error.description = detail.empty() ? curl_easy_strerror(code) : std::string(detail);
  redact(error.description, request.bearer_token);
  return error;
}

long to_millis(std::chrono::milliseconds value) {
  return static_cast<long>(std::max<long long>(0, value.count()));
}

void configure(CURL* h, const HttpClientOptions& options, const HttpRequest& request, const std::string& url,
               curl_slist* headers, Transfer& transfer) {
  const char* protocols = options.https_only ? "https" : "http,https";
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, options.follow_redirects ? 1L : 0L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.max_redirects);
  if (!options.ca_file.empty()) {
    // Only the given authority: a test host must not pass on the system's trust.
    curl_easy_setopt(h, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(h, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  }
  if (options.error_status_fails) curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, to_millis(request.timeout.value_or(options.timeout)));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS,
                   to_millis(request.connect_timeout.value_or(options.connect_timeout)));
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body_bytes));
  if (!options.user_agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, transfer.error);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  if (transfer.keep_going) {
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);
  }
}

// Runs the configured transfer; what it reads of the handle is read before the handle goes back.
HttpResult perform(Transfer& transfer, const HttpRequest& request, const HttpClientOptions& options) {
  const CURLcode code = curl_easy_perform(transfer.handle);
  if (code != CURLE_OK) return transfer_error(code, transfer, request, options);
  start_sink(transfer);
  long status = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  HttpResponse response{status, std::move(transfer.reason), std::move(transfer.headers),
                        std::move(transfer.body)};
  if (response.reason.empty()) response.reason = canonical_reason(status);
  return response;
}

}  // namespace

struct HttpClient::HandlePool {
  std::mutex mutex;
  std::vector<EasyPtr> idle;

  EasyPtr take() {
    {
      std::lock_guard lock(mutex);
      if (!idle.empty()) {
        EasyPtr handle = std::move(idle.back());
        idle.pop_back();
        return handle;
      }
    }
    return EasyPtr(curl_easy_init());
  }

  // The reset keeps the handle's open connections for the next request.
  void give_back(EasyPtr handle) {
    curl_easy_reset(handle.get());
    std::lock_guard lock(mutex);
    if (idle.size() < kMaxIdleHandles) idle.push_back(std::move(handle));
  }
};

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)), pool_(std::make_unique<HandlePool>()) {}
HttpClient::~HttpClient() = default;
HttpClient::HttpClient(HttpClient&&) noexcept = default;
HttpClient& HttpClient::operator=(HttpClient&&) noexcept = default;

HttpResult HttpClient::send(const HttpRequest& request) const {
  if (global_init() != CURLE_OK)
    return TransportError{TransportFailure::Other, "libcurl could not be initialised"};
  if (!request.extension_method.empty() && !is_http_token(request.extension_method))
    return invalid("invalid HTTP method");
  auto url = curl_url_for(request.url, request.query);
  if (!url && options_.https_only && !is_https(request.url))
    return TransportError{TransportFailure::SchemeRefused, url.error()};
  if (!url) return invalid(url.error());
  auto lines = curl_header_lines(request);
  if (!lines) return invalid(lines.error());
  const auto* form = std::get_if<FormBody>(&request.body);
  if (form) {
    if (auto checked = check_form(*form); !checked) return invalid(checked.error());
  }
  auto headers = to_slist(*lines);
  if (!headers) return TransportError{TransportFailure::Other, headers.error()};

  EasyPtr handle = pool_->take();
  if (!handle) return TransportError{TransportFailure::Other, "could not create a libcurl handle"};
  MimePtr mime;
  if (form) {
    auto built = build_form(handle.get(), *form);
    if (!built) return TransportError{TransportFailure::Other, built.error()};
    mime = std::move(*built);
  }
  Transfer transfer{.handle = handle.get(),
                    .max_body = options_.max_body_bytes,
                    .sink = request.body_sink,
                    .keep_going = request.keep_going ? &request.keep_going : nullptr};
  if (!std::holds_alternative<std::monostate>(request.body)) transfer.keep_origin_of = &*url;
  configure(handle.get(), options_, request, *url, headers->get(), transfer);
  set_method_and_body(handle.get(), request, mime.get());
  HttpResult result = perform(transfer, request, options_);
  pool_->give_back(std::move(handle));
  return result;
}

}  // namespace net
