#include "update/https_fetch.h"

#include <fmt/format.h>

#include <optional>

#include "net/http_client.h"

namespace update {
namespace {

using Clock = std::chrono::steady_clock;

// Passes the body on, counting it for the check that all of it arrived.
class CountingSink final : public net::BodySink {
 public:
  explicit CountingSink(net::BodySink& inner) : inner_(inner) {}

  void started(std::optional<std::uint64_t> content_length) override {
    announced = content_length;
    inner_.started(content_length);
  }
  util::Status chunk(std::string_view bytes) override {
    received += bytes.size();
    return inner_.chunk(bytes);
  }

  std::optional<std::uint64_t> announced;
  std::uint64_t received = 0;

 private:
  net::BodySink& inner_;
};

// Each window of `slow_window` must bring at least `lowest_rate` bytes a second on average.
class SlowHostCheck {
 public:
  SlowHostCheck(const TransferLimits& limits, const CountingSink& body) : limits_(limits), body_(body) {}

  bool too_slow() {
    const auto now = Clock::now();
    if (limits_.lowest_rate == 0 || now - window_began_ < limits_.slow_window) return false;
    const double seconds = std::chrono::duration<double>(now - window_began_).count();
    const auto window_bytes = static_cast<double>(body_.received - window_received_);
    if (window_bytes < static_cast<double>(limits_.lowest_rate) * seconds) return true;
    window_began_ = now;
    window_received_ = body_.received;
    return false;
  }

 private:
  const TransferLimits& limits_;
  const CountingSink& body_;
  Clock::time_point window_began_ = Clock::now();
  std::uint64_t window_received_ = 0;
};

std::string seconds_text(std::chrono::milliseconds duration) {
  return fmt::format("{:g} seconds", std::chrono::duration<double>(duration).count());
}

std::string failure_text(const FetchTarget& target, const net::TransportError& error, bool too_slow,
                         Clock::time_point began) {
  const auto& limits = target.limits;
  if (too_slow) {
    return fmt::format("the update host sent the {} at under {} bytes a second for {}: try again later",
                       target.what, limits.lowest_rate, seconds_text(limits.slow_window));
  }
  // Once connected only the whole deadline can time a transfer out; curl's clock may call it a
  // hair before ours does.
  if (error.timed_out() && (error.connected || Clock::now() - began >= limits.deadline)) {
    return fmt::format("the update host did not send the {} within {}: try again later", target.what,
                       seconds_text(limits.deadline));
  }
  switch (error.kind) {
    case net::TransportFailure::SchemeRefused:
      return "refused an update address that is not https: " + error.description;
    case net::TransportFailure::Certificate:
      return "the update host's certificate is not trusted: " + error.description;
    case net::TransportFailure::CutOff:
      return "the download was cut off before its end";
    case net::TransportFailure::Aborted:
      return "the download was cancelled";
    default:
      return "the update host could not be reached: " + error.description;
  }
}

net::HttpClient client_for(const FetchTarget& target) {
  return net::HttpClient({.timeout = target.limits.deadline,
                          .connect_timeout = std::chrono::seconds(30),
                          .max_redirects = 5,
                          .max_body_bytes = static_cast<std::size_t>(target.max_bytes),
                          .user_agent = "orvalune-updater",
                          .https_only = true,
                          .ca_file = target.ca_file,
                          .error_status_fails = true});
}

}  // namespace

util::Status https_fetch(const FetchTarget& target, net::BodySink& sink) {
  const auto began = Clock::now();
  CountingSink body(sink);
  SlowHostCheck slow(target.limits, body);
  bool too_slow = false;
  const auto keep_going = [&] {
    if (target.cancelled && target.cancelled->load()) return false;
    too_slow = slow.too_slow();
    return !too_slow;
  };
  const auto sent = client_for(target).send(
      {.url = target.url, .headers = {{"Accept", "*/*"}}, .body_sink = &body, .keep_going = keep_going});
  if (!sent) {
    const auto& error = sent.error();
    if (error.kind == net::TransportFailure::BodyRefused) return util::err(error.description);
    if (error.kind == net::TransportFailure::BodyTooLarge) {
      return util::err(fmt::format("the download is larger than the {} bytes allowed", target.max_bytes));
    }
    return util::err(failure_text(target, error, too_slow, began));
  }
  if (body.announced && body.received != *body.announced) {
    return util::err("the download was cut off before its end");
  }
  return {};
}

}  // namespace update
