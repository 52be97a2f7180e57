#include "support/fake_service.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace support {
namespace {

// Traffic to the fake service must never go to a proxy named in the environment. This runs before
// main, while the process still has one thread, because setenv is not thread-safe.
const bool kLoopbackSkipsProxy = [] {
  const char* current = std::getenv("no_proxy");
  if (!current) current = std::getenv("NO_PROXY");
  std::string value = current && *current ? std::string(current) + "," : "";
  value += "127.0.0.1,localhost";
  return ::setenv("no_proxy", value.c_str(), 1) == 0;
}();

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string to_lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), lower);
  return text;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string form_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
               hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

NameValues parse_query(std::string_view raw) {
  NameValues pairs;
  while (!raw.empty()) {
    const auto end = std::min(raw.find('&'), raw.size());
    const std::string_view item = raw.substr(0, end);
    const auto eq = item.find('=');
    if (!item.empty())
      pairs.emplace_back(form_decode(item.substr(0, eq)),
                         eq == std::string_view::npos ? "" : form_decode(item.substr(eq + 1)));
    raw.remove_prefix(std::min(end + 1, raw.size()));
  }
  return pairs;
}

bool is_pseudo_header(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

int socket_port(int fd, bool peer) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  const int rc = peer ? ::getpeername(fd, raw, &length) : ::getsockname(fd, raw, &length);
  if (rc != 0 || address.ss_family != AF_INET) return -1;
  return ntohs(reinterpret_cast<sockaddr_in*>(&address)->sin_port);
}

// httplib gives a handler no access to its connection, so the server side of a connection is found
// among the process's descriptors by its two ports. remote_port < 0 selects every connection.
std::vector<int> server_sockets(int local_port, int remote_port) {
  std::vector<int> found;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    int fd = -1;
    try {
      fd = std::stoi(entry.path().filename().string());
    } catch (const std::exception&) {
      continue;
    }
    const int peer = socket_port(fd, true);
    if (peer < 0 || socket_port(fd, false) != local_port) continue;
    if (remote_port < 0 || peer == remote_port) found.push_back(fd);
  }
  return found;
}

// The connection is closed under httplib's feet: the descriptor number stays valid (httplib closes
// it later) but now names an unconnected socket, so httplib cannot read a request the client may
// already have sent on the closed connection.
void close_connection(int fd) {
  ::shutdown(fd, SHUT_WR);
  const int dead = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (dead < 0) {
    ::shutdown(fd, SHUT_RDWR);
    return;
  }
  ::dup2(dead, fd);
  ::close(dead);
}

void write_and_close(const httplib::Request& request, const std::string& bytes) {
  if (request.remote_port < 0) return;  // the connection is already gone
  for (const int fd : server_sockets(request.local_port, request.remote_port)) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      const auto n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    close_connection(fd);
  }
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  const std::string wanted = to_lower(std::string(name));
  for (const auto& [key, value] : headers)
    if (key == wanted) return value;
  return std::nullopt;
}

nlohmann::json RecordedRequest::json() const {
  return nlohmann::json::parse(body, nullptr, false);
}

FakeResponse FakeResponse::json(int status, const nlohmann::json& body) {
  FakeResponse response;
  response.status = status;
  response.body = body.dump();
  return response;
}

FakeResponse FakeResponse::text(int status, std::string body, std::string content_type) {
  FakeResponse response;
  response.status = status;
  response.body = std::move(body);
  response.content_type = std::move(content_type);
  return response;
}

FakeResponse FakeResponse::redirect(int status, std::string location) {
  FakeResponse response = text(status, "", "");
  response.headers.emplace_back("Location", std::move(location));
  return response;
}

FakeResponse FakeResponse::dropped() {
  return raw("");
}

FakeResponse FakeResponse::garbage() {
  return raw("garbage\r\n\r\n");
}

FakeResponse FakeResponse::raw(std::string bytes) {
  FakeResponse response;
  response.raw_reply = std::move(bytes);
  return response;
}

PathMatch::PathMatch(std::string exact) : PathMatch(Kind::Exact, std::move(exact)) {}
PathMatch::PathMatch(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {
  if (kind_ == Kind::Regex) regex_ = std::regex(text_);
}
PathMatch PathMatch::prefix(std::string prefix) {
  return PathMatch(Kind::Prefix, std::move(prefix));
}
PathMatch PathMatch::regex(std::string pattern) {
  return PathMatch(Kind::Regex, std::move(pattern));
}

bool PathMatch::matches(const std::string& path) const {
  switch (kind_) {
    case Kind::Exact:
      return path == text_;
    case Kind::Prefix:
      return path.starts_with(text_);
    case Kind::Regex:
      return std::regex_match(path, regex_);
  }
  return false;
}

struct FakeService::Impl {
  struct Route {
    std::string method;
    PathMatch path;
    std::deque<FakeResponse> queue;
    Handler handler;
  };

  httplib::Server server;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  mutable std::condition_variable changed;  // a request arrived, or the service is stopping
  std::vector<RecordedRequest> requests;
  std::vector<Route> routes;
  bool stopping = false;

  Route& route(std::string method, PathMatch path) {
    for (auto& route : routes)
      if (route.method == method && route.path == path) return route;
    return routes.emplace_back(Route{std::move(method), std::move(path), {}, {}});
  }

  // Sleeps unless the service stops first; false when it is stopping.
  bool pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex);
    return !changed.wait_for(lock, duration, [this] { return stopping; });
  }

  std::optional<FakeResponse> scripted_answer(const RecordedRequest& request) {
    Handler handler;
    {
      std::lock_guard lock(mutex);
      for (auto& route : routes) {
        if ((route.method != "*" && route.method != request.method) || !route.path.matches(request.path))
          continue;
        if (!route.queue.empty()) {
          FakeResponse response = std::move(route.queue.front());
          route.queue.pop_front();
          return response;
        }
        if (route.handler) {
          handler = route.handler;
          break;
        }
      }
    }
    if (handler) return handler(request);
    return std::nullopt;
  }

  RecordedRequest record(const httplib::Request& in, const httplib::ContentReader* reader) {
    RecordedRequest out;
    out.method = in.method;
    out.path = in.path;
    const auto question = in.target.find('?');
    out.raw_path = in.target.substr(0, question);
    if (question != std::string::npos) out.raw_query = in.target.substr(question + 1);
    out.query = parse_query(out.raw_query);
    for (const auto& [name, value] : in.headers)
      if (!is_pseudo_header(name)) out.headers.emplace_back(to_lower(name), value);
    if (reader && in.is_multipart_form_data()) {
      (*reader)(
          [&](const httplib::MultipartFormData& part) {
            out.parts.push_back({part.name, part.filename, part.content_type, ""});
            return true;
          },
          [&](const char* data, std::size_t length) {
            out.parts.back().content.append(data, length);
            return true;
          });
    } else if (reader) {
      (*reader)([&](const char* data, std::size_t length) {
        out.body.append(data, length);
        return true;
      });
    } else {
      out.body = in.body;
    }
    out.received_at = std::chrono::steady_clock::now();
    return out;
  }

  void handle(const httplib::Request& in, httplib::Response& out, const httplib::ContentReader* reader) {
    RecordedRequest request = record(in, reader);
    {
      std::lock_guard lock(mutex);
      requests.push_back(request);
    }
    changed.notify_all();
    const auto scripted = scripted_answer(request);
    const FakeResponse response = scripted ? *scripted : unscripted(request);
    if (response.delay.count() > 0 && !pause(response.delay)) return;
    if (response.raw_reply) return write_and_close(in, *response.raw_reply);
    apply(response, out);
  }

  static FakeResponse unscripted(const RecordedRequest& request) {
    return FakeResponse::json(404,
                              {{"error", "no scripted response for " + request.method + " " + request.path}});
  }

  void apply(const FakeResponse& response, httplib::Response& out) {
    out.status = response.status;
    for (const auto& [name, value] : response.headers) out.set_header(name, value);
    if (response.body_chunk_delay.count() > 0 && !response.body.empty()) {
      out.set_content_provider(response.body.size(), response.content_type,
                               [this, body = response.body, delay = response.body_chunk_delay](
                                   std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 if (!pause(delay)) return false;
                                 sink.write(body.data() + offset, std::min<std::size_t>(length, 16));
                                 return true;
                               });
    } else if (response.content_type.empty()) {
      out.body = response.body;
    } else {
      out.set_content(response.body, response.content_type);
    }
  }
};

FakeService::FakeService() : impl_(std::make_unique<Impl>()) {
  auto plain = [this](const httplib::Request& in, httplib::Response& out) {
    impl_->handle(in, out, nullptr);
  };
  auto reading = [this](const httplib::Request& in, httplib::Response& out,
                        const httplib::ContentReader& reader) { impl_->handle(in, out, &reader); };
  auto& server = impl_->server;
  server.Get(".*", plain).Options(".*", plain);
  server.Post(".*", reading).Put(".*", reading).Patch(".*", reading).Delete(".*", reading);
  server.set_tcp_nodelay(true);  // headers and body go out as separate writes
  server.set_keep_alive_timeout(1);
  server.set_read_timeout(std::chrono::seconds(2));
  impl_->port = server.bind_to_any_port("127.0.0.1");
  if (impl_->port <= 0) throw std::runtime_error("fake service could not bind to 127.0.0.1");
  impl_->thread = std::thread([&server] { server.listen_after_bind(); });
  // stop() is a no-op until the loop runs, so the destructor must not race its start.
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeService::~FakeService() {
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->changed.notify_all();
  // Idle keep-alive connections would otherwise hold the server's threads for their timeout.
  for (const int fd : server_sockets(impl_->port, -1)) ::shutdown(fd, SHUT_RDWR);
  impl_->server.stop();
  impl_->thread.join();
}

std::string FakeService::base_url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}
int FakeService::port() const {
  return impl_->port;
}

void FakeService::respond_once(std::string method, PathMatch path, FakeResponse response) {
  std::lock_guard lock(impl_->mutex);
  impl_->route(std::move(method), std::move(path)).queue.push_back(std::move(response));
}

void FakeService::respond_always(std::string method, PathMatch path, FakeResponse response) {
  respond_with(std::move(method), std::move(path), [response](const RecordedRequest&) { return response; });
}

void FakeService::respond_with(std::string method, PathMatch path, Handler handler) {
  std::lock_guard lock(impl_->mutex);
  impl_->route(std::move(method), std::move(path)).handler = std::move(handler);
}

std::vector<RecordedRequest> FakeService::requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<RecordedRequest> FakeService::requests(std::string_view method, std::string_view path) const {
  std::vector<RecordedRequest> matching;
  for (auto& request : requests())
    if (request.method == method && request.path == path) matching.push_back(std::move(request));
  return matching;
}

bool FakeService::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->requests.size() >= n; });
}

}  // namespace support
