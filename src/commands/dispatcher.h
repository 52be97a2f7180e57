#pragma once
// Maps a command name to its handler, extracts nothing itself (handlers read their Args) and
// answers each call exactly once: synchronous commands on the calling (main) thread before
// dispatch returns, asynchronous ones on the worker pool.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "commands/args.h"
#include "util/result.h"
#include "util/worker_pool.h"

namespace commands {

using Answer = util::Result<nlohmann::ordered_json>;
using Reply = std::function<void(Answer)>;
using Handler = std::function<Answer(const Args&)>;

enum class Kind { sync, async };

struct CommandCall {
  std::string name;
  std::optional<nlohmann::ordered_json> args;  // nullopt: the call carried raw bytes
  Reply reply;
};

class Dispatcher {
 public:
  // The pool runs asynchronous handlers; it must outlive the dispatcher.
  explicit Dispatcher(util::WorkerPool& pool) : pool_(pool) {}

  void add(std::string name, Kind kind, Handler handler);
  bool knows(const std::string& name) const { return handlers_.contains(name); }

  // Returns false, leaving the call unanswered, when no handler has the name; the transport then
  // answers with not_found_text.
  bool dispatch(CommandCall& call) const;

  static std::string not_found_text(std::string_view name);

 private:
  struct Entry {
    Kind kind;
    Handler handler;
  };
  util::WorkerPool& pool_;
  std::unordered_map<std::string, Entry> handlers_;
};

}  // namespace commands
