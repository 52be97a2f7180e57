#pragma once
// What the page puts aside so that it outlives the page itself: a closed window lets its page go
// and a show builds it again, which must find the screen as the person left it (a dismissed
// notice, a message being typed). A few small values by name, held in this process only: never
// written to disk, gone when the application quits.
#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#include "util/result.h"

namespace commands {

class PageMemory {
 public:
  // The bound of all names and values together, as JSON text.
  static constexpr std::size_t kMaxBytes = 64 * 1024;
  static constexpr std::size_t kMaxNameBytes = 100;

  // Keeps `value` under `name`; null forgets the name. A name that is empty or too long, or a
  // value that would take the memory past its bound, is refused and changes nothing.
  util::Status put(const std::string& name, const nlohmann::ordered_json& value);
  // Every value kept, by name.
  const nlohmann::ordered_json& all() const { return entries_; }

 private:
  nlohmann::ordered_json entries_ = nlohmann::ordered_json::object();
  std::size_t bytes_ = 0;
};

// page_memory_get and page_memory_put, over one memory for the life of the process.
void register_page_memory_commands(Dispatcher& dispatcher);

}  // namespace commands
