// FakeService as a program of its own, for the browser tests written in JavaScript. It serves the
// hosted service on 127.0.0.1 and is scripted over its standard streams, which the application
// under test never sees: one JSON request a line on stdin, one answer a line on stdout.
//
//   {"id": 1, "op": "respond", "method": "GET", "path": "/v1/me" | {"prefix": p} | {"regex": r},
//    "once": true, "response": {"status", "json" | "body" | "body_base64", "content_type",
//    "headers": [[name, value], ...], "delay_ms", "chunk_delay_ms", "dropped", "raw"}}
//   {"id": 2, "op": "requests"}                              → every request so far, in order
//   {"id": 3, "op": "wait_requests", "count": n, "timeout_ms": t} → true once n have arrived
//   {"id": 4, "op": "handle", "route": r, "method": "GET", "path": ...} → requests there are relayed
//                                                                         to the test, tagged with r
//   {"id": 5, "op": "reply", "call": n, "response": {...}}      → answers relayed request n
//
// Answers are {"id", "ok": true, "value"} or {"id", "ok": false, "error"}. The first line out is
// {"ready": true, "base_url": "http://127.0.0.1:<port>"}; end of stdin stops the server. A relayed
// request goes out as {"call": n, "route": r, "request": {...}} and waits for its reply (a 504 after a
// minute, so a test that forgets one fails instead of hanging).
#include <chrono>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <string>

#include "support/fake_service.h"
#include "util/crypto.h"
#include "util/result.h"

namespace {

using json = nlohmann::json;
using support::FakeResponse;
using support::PathMatch;

util::Result<PathMatch> path_match(const json& path) {
  if (path.is_string()) return PathMatch(path.get<std::string>());
  if (path.is_object() && path.contains("prefix") && path["prefix"].is_string())
    return PathMatch::prefix(path["prefix"].get<std::string>());
  if (path.is_object() && path.contains("regex") && path["regex"].is_string())
    return PathMatch::regex(path["regex"].get<std::string>());
  return util::err("\"path\" must be a string, {\"prefix\"} or {\"regex\"}");
}

support::NameValues name_values(const json& pairs) {
  support::NameValues out;
  if (pairs.is_object()) {
    for (const auto& [name, value] : pairs.items()) out.emplace_back(name, value.get<std::string>());
  } else if (pairs.is_array()) {
    for (const auto& pair : pairs)
      out.emplace_back(pair.at(0).get<std::string>(), pair.at(1).get<std::string>());
  }
  return out;
}

util::Result<FakeResponse> response_from(const json& spec) {
  if (!spec.is_object()) return util::err("\"response\" must be an object");
  if (spec.value("dropped", false)) return FakeResponse::dropped();
  if (spec.contains("raw")) return FakeResponse::raw(spec["raw"].get<std::string>());
  FakeResponse response;
  response.status = spec.value("status", 200);
  if (spec.contains("json")) {
    response.body = spec["json"].dump();
  } else if (spec.contains("body_base64")) {
    auto bytes = util::base64_decode(spec["body_base64"].get<std::string>());
    if (!bytes) return util::err("\"body_base64\" is not Base64");
    response.body = std::move(*bytes);
  } else {
    response.body = spec.value("body", std::string());
  }
  response.content_type = spec.value("content_type", std::string("application/json"));
  response.headers = name_values(spec.value("headers", json::array()));
  response.delay = std::chrono::milliseconds(spec.value("delay_ms", 0));
  response.body_chunk_delay = std::chrono::milliseconds(spec.value("chunk_delay_ms", 0));
  return response;
}

// Lines from the server threads and the main loop must not interleave.
void write_line(const json& line) {
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  std::cout << line.dump(-1, ' ', false, json::error_handler_t::replace) << std::endl;
}

// Requests relayed to the test, each waiting for the test's reply.
class Relay {
 public:
  // Blocks the calling server thread until reply() gives call n its answer.
  FakeResponse forward(const json& route, json request) {
    std::future<json> reply;
    std::int64_t call = 0;
    {
      const std::lock_guard lock(mutex_);
      if (closed_) return FakeResponse::dropped();
      call = next_++;
      reply = waiting_[call].get_future();
    }
    write_line({{"call", call}, {"route", route}, {"request", std::move(request)}});
    if (reply.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
      const std::lock_guard lock(mutex_);
      waiting_.erase(call);
      return FakeResponse::json(504, {{"error", "the test gave no reply"}});
    }
    auto response = response_from(reply.get());
    return response ? std::move(*response) : FakeResponse::json(500, {{"error", response.error()}});
  }

  util::Result<json> reply(std::int64_t call, json response) {
    const std::lock_guard lock(mutex_);
    auto found = waiting_.find(call);
    if (found == waiting_.end())
      return util::err("no relayed request " + std::to_string(call) + " is waiting");
    found->second.set_value(std::move(response));
    waiting_.erase(found);
    return json();
  }

  // The test has gone: every waiting request is dropped, so the server can stop.
  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    for (auto& [call, reply] : waiting_) reply.set_value({{"dropped", true}});
    waiting_.clear();
  }

 private:
  std::mutex mutex_;
  bool closed_ = false;
  std::int64_t next_ = 1;
  std::map<std::int64_t, std::promise<json>> waiting_;
};

json pairs(const support::NameValues& values) {
  auto out = json::array();
  for (const auto& [name, value] : values) out.push_back({name, value});
  return out;
}

json request_json(const support::RecordedRequest& request, std::chrono::steady_clock::time_point started) {
  auto parts = json::array();
  for (const auto& part : request.parts) {
    parts.push_back({{"name", part.name},
                     {"filename", part.filename},
                     {"content_type", part.content_type},
                     {"size", part.content.size()},
                     {"content_base64", util::base64_encode(part.content)}});
  }
  return {{"method", request.method},
          {"path", request.path},
          {"raw_path", request.raw_path},
          {"raw_query", request.raw_query},
          {"query", pairs(request.query)},
          {"headers", pairs(request.headers)},
          {"body", request.body},
          {"parts", parts},
          {"received_ms",
           std::chrono::duration_cast<std::chrono::milliseconds>(request.received_at - started).count()}};
}

util::Result<json> handle(support::FakeService& service, Relay& relay, const json& request,
                          std::chrono::steady_clock::time_point started) {
  const auto op = request.value("op", std::string());
  if (op == "respond") {
    auto path = path_match(request.value("path", json()));
    if (!path) return std::move(path).take_error();
    auto response = response_from(request.value("response", json()));
    if (!response) return std::move(response).take_error();
    const auto method = request.value("method", std::string("*"));
    if (request.value("once", false)) {
      service.respond_once(method, std::move(*path), std::move(*response));
    } else {
      service.respond_always(method, std::move(*path), std::move(*response));
    }
    return json();
  }
  if (op == "handle") {
    auto path = path_match(request.value("path", json()));
    if (!path) return std::move(path).take_error();
    service.respond_with(
        request.value("method", std::string("*")), std::move(*path),
        [&relay, started, route = request.value("route", json())](const support::RecordedRequest& recorded) {
          return relay.forward(route, request_json(recorded, started));
        });
    return json();
  }
  if (op == "reply")
    return relay.reply(request.value("call", std::int64_t{0}), request.value("response", json()));
  if (op == "requests") {
    auto all = json::array();
    for (const auto& recorded : service.requests()) all.push_back(request_json(recorded, started));
    return all;
  }
  if (op == "wait_requests") {
    return json(service.wait_for_requests(request.value("count", 1),
                                          std::chrono::milliseconds(request.value("timeout_ms", 10000))));
  }
  return util::err("unknown op: " + op);
}

void answer(const json& id, const util::Result<json>& result) {
  json line = result ? json{{"id", id}, {"ok", true}, {"value", *result}}
                     : json{{"id", id}, {"ok", false}, {"error", result.error()}};
  write_line(line);
}

}  // namespace

int main() {
  Relay relay;  // outlives the service, whose threads may still be waiting in it
  support::FakeService service;
  const auto started = std::chrono::steady_clock::now();
  write_line({{"ready", true}, {"base_url", service.base_url()}});
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    auto request = json::parse(line, nullptr, false);
    if (!request.is_object()) {
      answer(nullptr, util::err("not a JSON object"));
      continue;
    }
    try {
      answer(request.value("id", json()), handle(service, relay, request, started));
    } catch (const std::exception& e) {  // a member of the wrong type
      answer(request.value("id", json()), util::err(e.what()));
    }
  }
  relay.close();
  return 0;
}
