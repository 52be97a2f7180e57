#pragma once
// Maps a command name to its handler, extracts nothing itself (handlers read their Args) and
// answers each call exactly once: synchronous commands on the calling (main) thread before
// dispatch returns, asynchronous ones on the worker pool.
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "commands/args.h"
#include "util/encoded_json.h"
#include "util/result.h"
#include "util/worker_pool.h"

namespace commands {

using Answer = util::Result<nlohmann::ordered_json>;
using Reply = std::function<void(Answer)>;
using Handler = std::function<Answer(const Args&)>;
// Answers that are JSON text already: large ones, handed to the transports without re-encoding.
using EncodedAnswer = util::Result<util::EncodedJson>;
using EncodedReply = std::function<void(EncodedAnswer)>;
using EncodedHandler = std::function<EncodedAnswer(const Args&)>;

enum class Kind { sync, async };

struct CommandCall {
  std::string name;
  std::optional<nlohmann::ordered_json> args;  // nullopt: the call carried raw bytes
  Reply reply;
  // Takes encoded answers as they are; without it they are parsed and given to `reply`.
  EncodedReply encoded_reply = {};
};

class Dispatcher {
 public:
  // The pool runs asynchronous handlers; it must outlive the dispatcher.
  explicit Dispatcher(util::WorkerPool& pool) : pool_(pool) {}

  void add(std::string name, Kind kind, Handler handler);
  void add_encoded(std::string name, Kind kind, EncodedHandler handler);
  bool knows(const std::string& name) const { return handlers_.contains(name); }
  // Every registered name, sorted.
  std::vector<std::string> names() const;

  // Returns false, leaving the call unanswered, when no handler has the name; the transport then
  // answers with not_found_text.
  bool dispatch(CommandCall& call) const;

  static std::string not_found_text(std::string_view name);

 private:
  struct Entry {
    Kind kind;
    Handler handler;         // set for plain commands
    EncodedHandler encoded;  // set for encoded ones
  };
  util::WorkerPool& pool_;
  std::unordered_map<std::string, Entry> handlers_;
};

}  // namespace commands
