#include "sync/update/https_fetch.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

namespace update {
namespace {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

using Clock = std::chrono::steady_clock;

struct Transfer {
  CURL* curl = nullptr;
  const FetchTarget* target = nullptr;
  FetchSink* sink = nullptr;
  bool started = false;
  std::uint64_t received = 0;
  std::optional<std::uint64_t> announced;
  bool oversize = false;
  bool too_slow = false;
  Clock::time_point began = Clock::now();
  Clock::time_point window_began = began;
  std::uint64_t window_received = 0;
  std::optional<util::Error> sink_error;
};

std::optional<std::uint64_t> content_length(CURL* curl) {
  curl_off_t length = -1;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(length);
}

void start(Transfer& t) {
  if (t.started) return;
  t.started = true;
  t.announced = content_length(t.curl);
  t.sink->started(t.announced);
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  start(t);
  t.received += bytes;
  if (t.received > t.target->max_bytes || (t.announced && *t.announced > t.target->max_bytes)) {
    t.oversize = true;
    return 0;
  }
  if (auto taken = t.sink->chunk({data, bytes}); !taken) {
    t.sink_error = std::move(taken).take_error();
    return 0;
  }
  return bytes;
}

// Each window of `slow_window` must bring at least `lowest_rate` bytes a second on average.
bool too_slow(Transfer& t) {
  const auto& limits = t.target->limits;
  const auto now = Clock::now();
  if (limits.lowest_rate == 0 || now - t.window_began < limits.slow_window) return false;
  const double seconds = std::chrono::duration<double>(now - t.window_began).count();
  if (static_cast<double>(t.received - t.window_received) < static_cast<double>(limits.lowest_rate) * seconds)
    return true;
  t.window_began = now;
  t.window_received = t.received;
  return false;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  const auto* cancelled = t.target->cancelled;
  if (cancelled && cancelled->load()) return 1;
  t.too_slow = too_slow(t);
  return t.too_slow ? 1 : 0;
}

void configure(CURL* curl, const FetchTarget& target, Transfer& transfer, char* error_buffer) {
  curl_easy_setopt(curl, CURLOPT_URL, target.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!target.ca_file.empty()) {
    // Only the given authority: a test host must not pass on the system's trust.
    curl_easy_setopt(curl, CURLOPT_CAINFO, target.ca_file.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  }
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(target.limits.deadline.count()));
  curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(target.max_bytes));
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "orvalune-updater");
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
}

// Once connected only the whole deadline can time a transfer out; curl's clock may call it a hair
// before ours does.
bool connected(CURL* curl) {
  curl_off_t connect_time = 0;
  return curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connect_time) == CURLE_OK && connect_time > 0;
}

std::string seconds_text(std::chrono::milliseconds duration) {
  return fmt::format("{:g} seconds", std::chrono::duration<double>(duration).count());
}

std::string failure_text(const Transfer& t, CURLcode code, const char* error_buffer) {
  const auto& limits = t.target->limits;
  if (t.too_slow) {
    return fmt::format("the update host sent the {} at under {} bytes a second for {}: try again later",
                       t.target->what, limits.lowest_rate, seconds_text(limits.slow_window));
  }
  if (code == CURLE_OPERATION_TIMEDOUT && (connected(t.curl) || Clock::now() - t.began >= limits.deadline)) {
    return fmt::format("the update host did not send the {} within {}: try again later", t.target->what,
                       seconds_text(limits.deadline));
  }
  const std::string reason = error_buffer[0] ? error_buffer : curl_easy_strerror(code);
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "refused an update address that is not https: " + reason;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return "the update host's certificate is not trusted: " + reason;
    case CURLE_PARTIAL_FILE:
      return "the download was cut off before its end";
    case CURLE_ABORTED_BY_CALLBACK:
      return "the download was cancelled";
    default:
      return "the update host could not be reached: " + reason;
  }
}

}  // namespace

util::Status https_fetch(const FetchTarget& target, FetchSink& sink) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return util::err("cannot start an HTTPS request");
  char error_buffer[CURL_ERROR_SIZE] = {};
  Transfer transfer{.curl = curl.get(), .target = &target, .sink = &sink};
  configure(curl.get(), target, transfer, error_buffer);
  const CURLcode code = curl_easy_perform(curl.get());
  if (transfer.sink_error) return std::move(*transfer.sink_error);
  if (transfer.oversize || code == CURLE_FILESIZE_EXCEEDED) {
    return util::err(fmt::format("the download is larger than the {} bytes allowed", target.max_bytes));
  }
  if (code != CURLE_OK) return util::err(failure_text(transfer, code, error_buffer));
  start(transfer);
  if (transfer.announced && transfer.received != *transfer.announced) {
    return util::err("the download was cut off before its end");
  }
  return {};
}

}  // namespace update
