#include "commands/page_memory.h"

#include <fmt/format.h>

#include <memory>

namespace commands {
namespace {

// The entry's share of the JSON text of all: the name as JSON (quoted, escaped), a colon, the
// value and a comma.
std::size_t entry_bytes(const std::string& name, const nlohmann::ordered_json& value) {
  return nlohmann::ordered_json(name).dump().size() + 1 + value.dump().size() + 1;
}

// The braces of the object, less the comma the last entry does not have.
constexpr std::size_t kObjectBytes = 1;

}  // namespace

util::Status PageMemory::put(const std::string& name, const nlohmann::ordered_json& value) {
  if (name.empty() || name.size() > kMaxNameBytes)
    return util::err(fmt::format("page memory: a name must have 1 to {} bytes", kMaxNameBytes));
  auto kept = entries_.find(name);
  const std::size_t freed = kept == entries_.end() ? 0 : entry_bytes(name, *kept);
  const std::size_t added = value.is_null() ? 0 : entry_bytes(name, value);
  if (kObjectBytes + bytes_ - freed + added > kMaxBytes)
    return util::err(fmt::format("page memory: \"{}\" does not fit in {} bytes", name, kMaxBytes));
  if (!value.is_null()) {
    entries_[name] = value;
  } else if (kept != entries_.end()) {
    entries_.erase(kept);
  }
  bytes_ = bytes_ - freed + added;
  return {};
}

void register_page_memory_commands(Dispatcher& dispatcher) {
  auto memory = std::make_shared<PageMemory>();
  dispatcher.add("page_memory_get", Kind::sync, [memory](const Args&) -> Answer { return memory->all(); });
  dispatcher.add("page_memory_put", Kind::sync, [memory](const Args& args) -> Answer {
    auto name = args.required<std::string>("name");
    if (!name) return std::move(name).take_error();
    auto value = args.optional<nlohmann::ordered_json>("value");
    if (!value) return std::move(value).take_error();
    if (auto kept = memory->put(*name, value->value_or(nullptr)); !kept) return std::move(kept).take_error();
    return nlohmann::ordered_json();
  });
}

}  // namespace commands
