#include "commands/dispatcher.h"

#include <fmt/format.h>

#include <exception>

namespace commands {
namespace {

Answer run(const Handler& handler, const std::string& name,
           const std::optional<nlohmann::ordered_json>& args) {
  Args reader(name, args ? &*args : nullptr);
  try {
    return handler(reader);
  } catch (const std::exception& e) {
    // A handler must not take the process down with it; the caller still gets its one answer.
    return util::err(e.what());
  }
}

}  // namespace

void Dispatcher::add(std::string name, Kind kind, Handler handler) {
  handlers_.insert_or_assign(std::move(name), Entry{kind, std::move(handler)});
}

bool Dispatcher::dispatch(CommandCall& call) const {
  auto it = handlers_.find(call.name);
  if (it == handlers_.end()) return false;
  const Entry& entry = it->second;
  if (entry.kind == Kind::sync) {
    call.reply(run(entry.handler, call.name, call.args));
    return true;
  }
  auto task = [handler = entry.handler, call = std::move(call)]() mutable {
    call.reply(run(handler, call.name, call.args));
  };
  auto shared = std::make_shared<decltype(task)>(std::move(task));
  if (!pool_.post([shared] { (*shared)(); })) {
    // Shutting down: answer rather than leave the page waiting.
    (*shared)();
  }
  return true;
}

std::string Dispatcher::not_found_text(std::string_view name) {
  return fmt::format("Command {} not found", name);
}

}  // namespace commands
