#include "server/loopback_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <variant>

#include "obs/log.h"
#include "server/connection_slots.h"
#include "server/http_connection.h"
#include "server/http_response.h"
#include "server/json_body.h"
#include "server/request_check.h"
#include "server/routes.h"
#include "server/token.h"
#include "server/visit_writer.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// How long a closing connection still takes the client's bytes so that it reads our answer.
constexpr auto kLingerTime = std::chrono::seconds(1);

constexpr std::string_view kWhoami = "/whoami";
constexpr std::string_view kIngest = "/ingest";
constexpr std::string_view kReportError = "/report-error";

HttpResponse status_only(int status) {
  return {.status = status};
}

HttpResponse refusal(const BodyRefusal& refused) {
  return {.status = refused.status, .content_type = "text/plain; charset=utf-8", .body = refused.text};
}

RequestHeaders request_headers(const HttpRequest& request) {
  return {request.header("x-korvane-token"), request.header("Origin")};
}

bool has_body(const HttpRequest& request) {
  const auto length = request.header("Content-Length");
  return request.header("Transfer-Encoding") || (length && *length != "0");
}

// A listener on 127.0.0.1:port with room for a burst of connections; none when the port is taken.
util::UniqueFd listen_on(std::uint16_t port) {
  util::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return {};
  // Only the port is bound exclusively: SO_REUSEPORT would let a second process share it.
  int yes = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) return {};
  if (::listen(fd.get(), SOMAXCONN) != 0) return {};
  return fd;
}

// Failures of accept that concern one connection, or a moment: the loop goes on.
bool passing_accept_failure(int error) {
  switch (error) {
    case EINTR:
    case EAGAIN:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct LoopbackServer::Impl {
  explicit Impl(const ConnectionLimits& limits) : limits(limits), connections(limits.max_connections) {}

  AppState state;
  const ConnectionLimits limits;
  std::uint16_t port = 0;
  util::UniqueFd listener;
  util::UniqueFd stop_event{::eventfd(0, EFD_CLOEXEC)};
  const int stop_event_error = stop_event.valid() ? 0 : errno;
  std::unique_ptr<VisitWriter> writer;  // outlives the connections, which wait on it
  ConnectionSlots connections;
  std::thread accept_thread;

  void accept_loop();
  void serve(ConnectionSlots::Slot slot);
  std::optional<HttpResponse> pre_route(const HttpRequest& request) const;
  HttpResponse route(HttpRequest& request, HttpConnection::BodyResult body);
  template <class In, class Route>
  HttpResponse post(const HttpRequest& request, HttpConnection::BodyResult body, Route route);
  int ingest(const RequestHeaders& headers, VisitIn visit);
};

void LoopbackServer::Impl::accept_loop() {
  pollfd waits[2] = {{listener.get(), POLLIN, 0}, {stop_event.get(), POLLIN, 0}};
  for (;;) {
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) break;
    if (waits[1].revents) return;
    if (!waits[0].revents) continue;
    util::UniqueFd connection(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!connection.valid()) {
      if (!passing_accept_failure(errno)) break;
      // Out of descriptors or memory: give the process a moment instead of spinning.
      if (errno != EINTR && errno != EAGAIN) ::poll(&waits[1], 1, 50);
      continue;
    }
    // Headers and body go out in separate writes; without this each answer waits for a delayed ACK.
    int yes = 1;
    ::setsockopt(connection.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
    if (!connections.admit(std::move(connection), [this](ConnectionSlots::Slot slot) { serve(slot); }))
      return;
  }
  obs::log(obs::Level::warning, "server", "serve ended: the listener failed");
}

void LoopbackServer::Impl::serve(ConnectionSlots::Slot slot) {
  HttpConnection connection(slot.fd());
  // Sends an answer; false when the connection ends with it.
  const auto answer = [&](const HttpResponse& response, bool head_only, bool closing) {
    if (!connection.send(serialize(response, head_only, closing), Clock::now() + limits.write_time))
      return false;
    if (!closing) return true;
    slot.set_waiting(true);
    connection.finish(Clock::now() + kLingerTime);
    return false;
  };
  for (;;) {
    slot.set_waiting(true);
    auto head = connection.read_head(limits.idle_time, limits.head_time);
    if (auto* failure = std::get_if<HttpConnection::HeadFailure>(&head)) {
      if (*failure == HttpConnection::HeadFailure::timed_out) answer(status_only(408), false, true);
      if (*failure == HttpConnection::HeadFailure::too_large) answer(status_only(431), false, true);
      return;
    }
    auto parsed = parse_request_head(std::get<std::string>(head));
    if (auto* refused = std::get_if<int>(&parsed)) {
      answer(status_only(*refused), false, true);
      return;
    }
    auto& request = std::get<HttpRequest>(parsed);
    const bool head_only = request.method == "HEAD";
    if (auto early = pre_route(request)) {
      // An unread body would be taken for the next request.
      if (!answer(*early, head_only, has_body(request) || !request.wants_keep_alive())) return;
      continue;
    }
    const auto expect = request.header("Expect");
    if (expect && equals_ignoring_case(*expect, "100-continue") &&
        !connection.send(kContinue, Clock::now() + limits.write_time))
      return;
    const auto body = connection.read_body(request, kMaxBodyBytes, Clock::now() + limits.body_time);
    slot.set_waiting(false);
    const bool closing = body != HttpConnection::BodyResult::read || !request.wants_keep_alive();
    if (!answer(route(request, body), head_only, closing)) return;
  }
}

std::optional<HttpResponse> LoopbackServer::Impl::pre_route(const HttpRequest& request) const {
  // A web page that rebinds its own name to 127.0.0.1 reaches us with that name as Host.
  const auto host = request.header("Host");
  if (request.header_count("Host") != 1 || !is_loopback_host(*host, port)) return status_only(403);
  const bool post_path = request.path == kIngest || request.path == kReportError;
  const char* allowed = request.path == kWhoami ? "GET,HEAD" : post_path ? "POST" : nullptr;
  const bool method_ok = request.path == kWhoami ? (request.method == "GET" || request.method == "HEAD")
                                                 : request.method == "POST";
  if (allowed && !method_ok) return HttpResponse{.status = 405, .allow = allowed};
  // Only the two POST routes read a chunked body.
  if (request.header("Transfer-Encoding") && !(post_path && method_ok)) return status_only(411);
  return std::nullopt;
}

HttpResponse LoopbackServer::Impl::route(HttpRequest& request, HttpConnection::BodyResult body) {
  if (request.path == kWhoami) {
    auto answer = whoami(state, request.header("Origin"));
    if (answer.status != 200) return status_only(answer.status);
    return {.status = 200, .content_type = "application/json", .body = std::move(answer.body)};
  }
  if (request.path == kIngest)
    return post<VisitIn>(request, body, [this](const RequestHeaders& headers, VisitIn visit) {
      return ingest(headers, std::move(visit));
    });
  if (request.path == kReportError)
    return post<ErrorIn>(request, body, [this](const RequestHeaders& headers, const ErrorIn& error) {
      return report_error(state, headers, error);
    });
  if (body == HttpConnection::BodyResult::too_large) return refusal(body_too_large());
  return status_only(404);
}

template <class In, class Route>
HttpResponse LoopbackServer::Impl::post(const HttpRequest& request, HttpConnection::BodyResult body,
                                        Route route) {
  const auto content_type = request.header("Content-Type");
  if (!is_json_content_type(content_type)) return refusal(unsupported_media_type());
  if (body == HttpConnection::BodyResult::too_large) return refusal(body_too_large());
  if (body == HttpConnection::BodyResult::failed)
    return refusal({400, "Failed to buffer the request body: read failed"});
  auto parsed = read_json_body<In>(content_type, request.body);
  if (auto* refused = std::get_if<BodyRefusal>(&parsed)) return refusal(*refused);
  return status_only(route(request_headers(request), std::move(std::get<In>(parsed))));
}

int LoopbackServer::Impl::ingest(const RequestHeaders& headers, VisitIn visit) {
  return writer->write({headers, std::move(visit)});
}

BrowserLink LoopbackServer::launch(ServerConfig config) {
  auto impl = std::make_unique<Impl>(config.limits);
  impl->state.capture_store = std::move(config.capture_store);
  impl->state.token = gen_token();
  impl->state.installation_id = std::move(config.installation_id);
  impl->state.environment = config.environment;
  impl->state.tracker_control = std::move(config.tracker_control);
  impl->state.tab_sampler = config.tab_sampler;
  impl->state.clock = config.clock;
  impl->state.report =
      config.report
          ? std::move(config.report)
          : ReportSink([](std::string_view source, const obs::Extras& extras, std::string_view message) {
              obs::capture_message(source, extras, message, obs::Level::error);
            });
  for (auto candidate : config.ports) {
    if ((impl->listener = listen_on(candidate)).valid()) {
      impl->port = candidate;
      break;
    }
  }
  BrowserLink link{std::nullopt, impl->state.token, nullptr};
  if (impl->port == 0) {
    obs::log(obs::Level::warning, "server", "no candidate port free");
  } else if (!impl->stop_event.valid()) {
    // Without it the server could never be stopped: it does not start.
    obs::log(obs::Level::warning, "server",
             std::string("serve ended: ") + std::strerror(impl->stop_event_error));
  } else {
    link.port = impl->port;
    impl->writer = std::make_unique<VisitWriter>(impl->state);
    impl->accept_thread = std::thread([raw = impl.get()] { raw->accept_loop(); });
  }
  link.server = std::make_shared<const LoopbackServer>(Passkey{}, std::move(impl));
  return link;
}

LoopbackServer::LoopbackServer(Passkey, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LoopbackServer::~LoopbackServer() {
  if (!impl_->accept_thread.joinable()) return;
  const std::uint64_t one = 1;
  (void)::write(impl_->stop_event.get(), &one, sizeof(one));
  impl_->accept_thread.join();
  impl_->connections.close_all();
}

BrowserLink start(std::shared_ptr<storage::CaptureStore> capture_store,
                  std::shared_ptr<trackers::TrackerControl> tracker_control, std::string installation_id,
                  std::string_view environment) {
  return LoopbackServer::launch({.capture_store = std::move(capture_store),
                                 .tracker_control = std::move(tracker_control),
                                 .installation_id = std::move(installation_id),
                                 .environment = environment});
}

}  // namespace server
