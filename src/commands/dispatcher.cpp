#include "commands/dispatcher.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace commands {
namespace {

template <class Handler>
auto run(const Handler& handler, const std::string& name, const std::optional<nlohmann::ordered_json>& args)
    -> decltype(handler(std::declval<const Args&>())) {
  Args reader(name, args ? &*args : nullptr);
  try {
    return handler(reader);
  } catch (const std::exception& e) {
    // A handler must not take the process down with it; the caller still gets its one answer.
    return util::err(e.what());
  }
}

void answer(const Handler& handler, const EncodedHandler& encoded, CommandCall& call) {
  if (handler) {
    call.reply(run(handler, call.name, call.args));
    return;
  }
  auto text = run(encoded, call.name, call.args);
  if (call.encoded_reply) {
    call.encoded_reply(std::move(text));
  } else if (!text) {
    call.reply(std::move(text).take_error());
  } else {
    call.reply(nlohmann::ordered_json::parse(text->text()));
  }
}

}  // namespace

void Dispatcher::add(std::string name, Kind kind, Handler handler) {
  handlers_.insert_or_assign(std::move(name), Entry{kind, std::move(handler), {}});
}

void Dispatcher::add_encoded(std::string name, Kind kind, EncodedHandler handler) {
  handlers_.insert_or_assign(std::move(name), Entry{kind, {}, std::move(handler)});
}

bool Dispatcher::dispatch(CommandCall& call) const {
  auto it = handlers_.find(call.name);
  if (it == handlers_.end()) return false;
  const Entry& entry = it->second;
  if (entry.kind == Kind::sync) {
    answer(entry.handler, entry.encoded, call);
    return true;
  }
  auto task = [entry, call = std::move(call)]() mutable { answer(entry.handler, entry.encoded, call); };
  auto shared = std::make_shared<decltype(task)>(std::move(task));
  auto& runner = entry.kind == Kind::long_wait ? long_lane_
                 : entry.kind == Kind::in_turn ? turn_lane_
                                               : pool_;
  if (!runner.post([shared] { (*shared)(); })) {
    // Shutting down: answer rather than leave the page waiting.
    (*shared)();
  }
  return true;
}

std::vector<std::string> Dispatcher::names() const {
  std::vector<std::string> names;
  names.reserve(handlers_.size());
  for (const auto& [name, entry] : handlers_) names.push_back(name);
  std::ranges::sort(names);
  return names;
}

std::string Dispatcher::not_found_text(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

}  // namespace commands
