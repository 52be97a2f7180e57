#include "commands/updater_operations.h"

#include <fmt/format.h>

namespace commands {
namespace {

util::Result<long> handle_arg(const std::string& name, const nlohmann::ordered_json& args) {
  auto it = args.find("handle");
  if (it == args.end() || !it->is_number_integer()) {
    return util::err(fmt::format("{} needs a whole-number \"handle\"", name));
  }
  return it->get<long>();
}

Answer from_status(util::Status status) {
  if (!status) return std::move(status).take_error();
  return nlohmann::ordered_json();
}

}  // namespace

void UpdaterOperations::call(const std::string& name, const nlohmann::ordered_json& args, Reply reply) {
  auto task = [this, name, args, reply] { reply(run(name, args)); };
  if (!pool_.post(task)) reply(util::err("the updater is shutting down"));
}

Answer UpdaterOperations::run(const std::string& name, const nlohmann::ordered_json& args) {
  if (name == "plugin:updater|check") return updater_.check();
  auto handle = handle_arg(name, args);
  if (!handle) return std::move(handle).take_error();
  if (name == "plugin:updater|download") return from_status(updater_.download(*handle));
  if (name == "plugin:updater|install") return from_status(updater_.install(*handle));
  return util::err(fmt::format("{} not allowed for window main", name));
}

}  // namespace commands
