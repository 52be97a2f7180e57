#include "server/loopback_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>

#include "obs/log.h"
#include "server/json_body.h"
#include "server/request_check.h"
#include "server/routes.h"
#include "server/token.h"

namespace server {
namespace {

using Clock = std::chrono::steady_clock;

// cpp-httplib keeps one thread per open connection, also while a keep-alive connection idles, so
// a few threads read requests; the routes' work still runs one request at a time (`worker`).
constexpr std::size_t kConnectionThreads = 4;
constexpr std::time_t kReadTimeoutS = 5;                  // per read of the request
constexpr std::time_t kKeepAliveTimeoutS = 2;             // an idle connection is closed after this
constexpr auto kBodyDeadline = std::chrono::seconds(10);  // a trickling body is cut off

constexpr std::string_view kWhoami = "/whoami";
constexpr std::string_view kIngest = "/ingest";
constexpr std::string_view kReportError = "/report-error";

std::optional<std::string> header(const httplib::Request& req, const char* name) {
  if (!req.has_header(name)) return std::nullopt;
  return req.get_header_value(name);
}

RequestHeaders request_headers(const httplib::Request& req) {
  return {header(req, "x-korvane-token"), header(req, "Origin")};
}

// Only the port is bound exclusively: cpp-httplib's default also sets SO_REUSEPORT, which would
// let a second process listen on the same port and take part of the traffic.
void listener_options(socket_t sock) {
  int yes = 1;
  ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
}

std::uint64_t declared_length(const httplib::Request& req) {
  const auto text = req.get_header_value("Content-Length");
  std::uint64_t length = 0;
  std::from_chars(text.data(), text.data() + text.size(), length);
  return length;
}

struct Body {
  std::string bytes;
  bool too_large = false;
  bool failed = false;  // broken off, timed out or cut at the deadline
};

Body read_body(const httplib::Request& req, const httplib::ContentReader& reader) {
  Body body;
  const auto deadline = Clock::now() + kBodyDeadline;
  const bool complete = reader([&](const char* data, std::size_t length) {
    if (body.bytes.size() + length > kMaxBodyBytes) {
      body.too_large = true;
      return false;
    }
    body.bytes.append(data, length);
    return Clock::now() < deadline;
  });
  if (!complete && !body.too_large) {
    // A declared length over the limit is refused by the library before anything is read.
    body.too_large = declared_length(req) > kMaxBodyBytes;
    body.failed = !body.too_large;
  }
  return body;
}

void refuse(httplib::Response& res, const BodyRefusal& refusal) {
  res.status = refusal.status;
  res.set_content(refusal.text, "text/plain; charset=utf-8");
}

}  // namespace

struct LoopbackServer::Impl {
  AppState state;
  httplib::Server http;
  std::uint16_t port = 0;
  std::vector<std::uint16_t> ports;
  std::mutex worker;  // the routes' work, one request at a time
  std::atomic<bool> finished{false};
  std::atomic<bool> stopping{false};
  std::thread thread;

  void register_routes();
  httplib::Server::HandlerResponse pre_route(const httplib::Request& req, httplib::Response& res) const;
  template <class In, class Route>
  void post(const httplib::Request& req, httplib::Response& res, const Body& body, Route route);
  void run(std::promise<std::optional<std::uint16_t>> bound);
};

void LoopbackServer::Impl::register_routes() {
  http.new_task_queue = [] { return new httplib::ThreadPool(kConnectionThreads); };
  http.set_socket_options(listener_options);
  // Headers and body go out in separate writes; without this each answer waits for a delayed ACK.
  http.set_tcp_nodelay(true);
  http.set_payload_max_length(kMaxBodyBytes);
  http.set_read_timeout(kReadTimeoutS, 0);
  http.set_write_timeout(kReadTimeoutS, 0);
  http.set_keep_alive_timeout(kKeepAliveTimeoutS);
  http.set_pre_routing_handler([this](const auto& req, auto& res) { return pre_route(req, res); });

  http.Get(std::string(kWhoami), [this](const httplib::Request& req, httplib::Response& res) {
    auto answer = whoami(state, header(req, "Origin"));
    res.status = answer.status;
    if (answer.status == 200) res.set_content(answer.body, "application/json");
  });
  auto post_route = [this](std::string_view path, auto in_tag, auto route) {
    using In = typename decltype(in_tag)::type;
    // With a body (read here, within the limit) and without one.
    http.Post(std::string(path), [this, route](const httplib::Request& req, httplib::Response& res,
                                               const httplib::ContentReader& reader) {
      post<In>(req, res, read_body(req, reader), route);
    });
    http.Post(std::string(path), [this, route](const httplib::Request& req, httplib::Response& res) {
      post<In>(req, res, {}, route);
    });
  };
  post_route(kIngest, std::type_identity<VisitIn>{}, ingest);
  post_route(kReportError, std::type_identity<ErrorIn>{}, report_error);
}

httplib::Server::HandlerResponse LoopbackServer::Impl::pre_route(const httplib::Request& req,
                                                                 httplib::Response& res) const {
  using httplib::Server;
  // A web page that rebinds its own name to 127.0.0.1 reaches us with that name as Host.
  if (req.get_header_value_count("Host") != 1 || !is_loopback_host(req.get_header_value("Host"), port)) {
    res.status = 403;
    return Server::HandlerResponse::Handled;
  }
  const bool post_path = req.path == kIngest || req.path == kReportError;
  const char* allowed = req.path == kWhoami ? "GET,HEAD" : post_path ? "POST" : nullptr;
  const bool method_ok =
      req.path == kWhoami ? (req.method == "GET" || req.method == "HEAD") : req.method == "POST";
  if (allowed && !method_ok) {
    res.status = 405;
    res.set_header("Allow", allowed);
    return Server::HandlerResponse::Handled;
  }
  // Only the two POST routes read a chunked body within the limit; the library would buffer any
  // other one whole.
  if (req.has_header("Transfer-Encoding") && !(post_path && method_ok)) {
    res.status = 411;
    return Server::HandlerResponse::Handled;
  }
  return Server::HandlerResponse::Unhandled;
}

template <class In, class Route>
void LoopbackServer::Impl::post(const httplib::Request& req, httplib::Response& res, const Body& body,
                                Route route) {
  const auto content_type = header(req, "Content-Type");
  if (!is_json_content_type(content_type)) return refuse(res, unsupported_media_type());
  if (body.too_large) return refuse(res, body_too_large());
  if (body.failed) return refuse(res, {400, "Failed to buffer the request body: read failed"});
  auto parsed = read_json_body<In>(content_type, body.bytes);
  if (auto* refusal = std::get_if<BodyRefusal>(&parsed)) return refuse(res, *refusal);

  std::lock_guard one_at_a_time(worker);
  res.status = route(state, request_headers(req), std::get<In>(parsed));
}

void LoopbackServer::Impl::run(std::promise<std::optional<std::uint16_t>> bound) {
  for (auto candidate : ports) {
    if (http.bind_to_port("127.0.0.1", candidate)) {
      port = candidate;
      break;
    }
  }
  if (port == 0) {
    obs::log(obs::Level::warning, "server", "no candidate port free");
    finished = true;
    bound.set_value(std::nullopt);
    return;
  }
  // Connections that arrive before the loop runs wait in the listener's queue.
  bound.set_value(port);
  http.listen_after_bind();
  if (!stopping) obs::log(obs::Level::warning, "server", "serve ended: the listener failed");
  finished = true;
}

BrowserLink LoopbackServer::launch(ServerConfig config) {
  auto impl = std::make_unique<Impl>();
  impl->state.capture_store = std::move(config.capture_store);
  impl->state.token = gen_token();
  impl->state.installation_id = std::move(config.installation_id);
  impl->state.environment = config.environment;
  impl->state.tracker_control = std::move(config.tracker_control);
  impl->state.clock = config.clock;
  impl->state.report =
      config.report
          ? std::move(config.report)
          : ReportSink([](std::string_view source, const obs::Extras& extras, std::string_view message) {
              obs::capture_message(source, extras, message, obs::Level::error);
            });
  impl->ports = std::move(config.ports);
  impl->register_routes();

  std::promise<std::optional<std::uint16_t>> bound;
  auto port = bound.get_future();
  impl->thread =
      std::thread([raw = impl.get(), bound = std::move(bound)]() mutable { raw->run(std::move(bound)); });
  BrowserLink link{port.get(), impl->state.token, nullptr};
  link.server = std::make_shared<const LoopbackServer>(Passkey{}, std::move(impl));
  return link;
}

LoopbackServer::LoopbackServer(Passkey, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

LoopbackServer::~LoopbackServer() {
  if (impl_->port != 0) {
    impl_->stopping = true;
    // stop() only reaches a loop that has started.
    while (!impl_->http.is_running() && !impl_->finished)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    impl_->http.stop();
  }
  impl_->thread.join();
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
