#include "commands/passthrough_commands.h"

#include <algorithm>
#include <array>
#include <map>
#include <string_view>

#include <fmt/format.h>

#include "commands/passthrough_paths.h"
#include "commands/service_client.h"

namespace commands {
namespace {

using nlohmann::ordered_json;

constexpr std::array<std::string_view, 5> kWorkMethods = {"GET", "PUT", "POST", "PATCH", "DELETE"};
constexpr std::array<std::string_view, 4> kBillingMethods = {"GET", "PUT", "POST", "DELETE"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& methods, std::string_view method) {
  return std::find(methods.begin(), methods.end(), method) != methods.end();
}

// The arguments both commands share, in the order they are read.
struct Forwarded {
  std::string method;
  std::string path;
  net::NameValueList query;
  std::optional<ordered_json> body;
};

util::Result<Forwarded> read_forwarded(const Args& args) {
  auto method = args.required<std::string>("method");
  if (!method) return std::move(method).take_error();
  auto path = args.required<std::string>("path");
  if (!path) return std::move(path).take_error();
  auto query = args.optional<std::map<std::string, std::string>>("query");
  if (!query) return std::move(query).take_error();
  auto body = args.optional<ordered_json>("body");
  if (!body) return std::move(body).take_error();
  Forwarded out{.method = std::move(*method), .path = std::move(*path), .body = std::move(*body)};
  if (*query) out.query.assign((*query)->begin(), (*query)->end());
  return out;
}

Answer forward(const AppState& state, const Forwarded& request, std::string_view path) {
  auto client = service_client(state);
  return client.work_request(request.method, path, request.query, request.body);
}

}  // namespace

void register_passthrough_commands(Dispatcher& dispatcher, const AppState& state) {
  dispatcher.add("work_request", Kind::async, [&state](const Args& args) -> Answer {
    auto request = read_forwarded(args);
    if (!request) return std::move(request).take_error();
    if (auto checked = check_work_path(request->path); !checked) return std::move(checked).take_error();
    if (!listed(kWorkMethods, request->method)) return util::err("invalid method");
    return forward(state, *request, request->path);
  });
  dispatcher.add("billing_request", Kind::async, [&state](const Args& args) -> Answer {
    auto business_id = args.required<std::string>("businessId");
    if (!business_id) return std::move(business_id).take_error();
    auto request = read_forwarded(args);
    if (!request) return std::move(request).take_error();
    if (auto checked = check_billing_target(*business_id, request->path); !checked)
      return std::move(checked).take_error();
    if (!listed(kBillingMethods, request->method)) return util::err("invalid method");
    return forward(state, *request, fmt::format("/v1/businesses/{}/billing/{}", *business_id, request->path));
  });
}

}  // namespace commands
