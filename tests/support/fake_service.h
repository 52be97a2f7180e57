#pragma once
// FakeService: a real HTTP server on 127.0.0.1 (ephemeral port) that stands in for the hosted
// service. Each test scripts its answers per method and path and then asserts what went over the
// wire: every request is recorded, scripted or not. Unscripted requests get a 404 with a JSON body.
//
// Routes are checked in the order they were first registered; the first one that matches and has an
// answer ready (a queued one, else its handler) answers. Registering the same method and path again
// adds to that route. Handlers run on the server's threads, without the service's lock held, so they
// may call back into the service. Thread-safe; the destructor stops the server, cutting any
// scripted delay short. Linking it adds 127.0.0.1 and localhost to no_proxy at start-up, so that a
// proxy named in the environment never sees test traffic.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace support {

using NameValues = std::vector<std::pair<std::string, std::string>>;

struct RecordedPart {
  std::string name;
  std::string filename;      // empty for a text field
  std::string content_type;  // empty when the part carried none
  std::string content;
};

struct RecordedRequest {
  std::string method;
  std::string path;       // without the query, percent-escapes decoded
  std::string raw_path;   // without the query, as sent
  std::string raw_query;  // as sent, without "?"
  NameValues query;       // decoded, in the order sent
  NameValues headers;     // names in lower case
  std::string body;       // empty for multipart bodies: see parts
  std::vector<RecordedPart> parts;
  std::chrono::steady_clock::time_point received_at;

  std::optional<std::string> header(std::string_view name) const;  // any case
  nlohmann::json json() const;  // the body parsed; a discarded value when it is not JSON
};

struct FakeResponse {
  int status = 200;  // sent with the server's standard reason phrase; see raw() for others
  std::string body;
  std::string content_type = "application/json";
  NameValues headers;
  std::chrono::milliseconds delay{0};             // wait before answering
  std::chrono::milliseconds body_chunk_delay{0};  // non-zero: the body trickles out in small pieces
  // Bytes written to the socket in place of an HTTP answer, after which the connection is closed;
  // empty bytes drop the connection without a word.
  std::optional<std::string> raw_reply;

  static FakeResponse json(int status, const nlohmann::json& body);
  static FakeResponse text(int status, std::string body, std::string content_type = "text/plain");
  static FakeResponse redirect(int status, std::string location);
  static FakeResponse dropped();
  static FakeResponse raw(std::string bytes);
  static FakeResponse garbage();  // bytes that are no HTTP answer at all
};

class PathMatch {
 public:
  PathMatch(std::string exact);  // NOLINT: a plain path is the common case
  PathMatch(const char* exact) : PathMatch(std::string(exact)) {}
  static PathMatch prefix(std::string prefix);
  static PathMatch regex(std::string pattern);  // must match the whole path

  bool matches(const std::string& path) const;
  bool operator==(const PathMatch& other) const { return kind_ == other.kind_ && text_ == other.text_; }

 private:
  enum class Kind { Exact, Prefix, Regex };
  PathMatch(Kind kind, std::string text);

  Kind kind_;
  std::string text_;
  std::regex regex_;
};

class FakeService {
 public:
  using Handler = std::function<FakeResponse(const RecordedRequest&)>;

  FakeService();
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  std::string base_url() const;  // "http://127.0.0.1:<port>", no trailing "/"
  int port() const;

  // method "*" matches every method.
  void respond_once(std::string method, PathMatch path, FakeResponse response);  // queued, first in first out
  void respond_always(std::string method, PathMatch path, FakeResponse response);
  void respond_with(std::string method, PathMatch path, Handler handler);

  std::vector<RecordedRequest> requests() const;  // in arrival order
  std::vector<RecordedRequest> requests(std::string_view method, std::string_view path) const;
  // True once at least n requests have arrived; false when the timeout passes first.
  bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace support
