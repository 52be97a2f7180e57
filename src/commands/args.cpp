#include "commands/args.h"

namespace commands {

std::optional<std::string> Args::find(std::string_view key, const nlohmann::ordered_json*& value) const {
  value = nullptr;
  if (!object_) {
    return fail(key,
                fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                            command_, key))
        .text;
  }
  if (object_->is_object()) {
    auto it = object_->find(key);
    if (it != object_->end()) value = &*it;
  }
  return std::nullopt;
}

util::Error Args::fail(std::string_view key, std::string_view reason) const {
  return util::err(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason));
}

}  // namespace commands
