#pragma once
// Maps a command name to its handler, extracts nothing itself (handlers read their Args) and
// answers each call exactly once: synchronous commands on the calling (main) thread before
// dispatch returns, asynchronous ones on the worker pool, those that may wait long (on a person, a
// desktop or a year of rows) on a lane of their own, so that they never hold the pool, and those
// that take the session lock for the window one at a time, in the order called, on a thread of
// their own: a store write that does not answer holds that lock, and must not hold the main loop.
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

// `long_wait`: a handler that may wait for a person's answer, a desktop or a long write.
// `in_turn`: a change the window makes in order (the pause, settings, sign-out, the timer's stop)
// that takes the session lock.
enum class Kind { sync, async, long_wait, in_turn };

struct CommandCall {
  std::string name;
  std::optional<nlohmann::ordered_json> args;  // nullopt: the call carried raw bytes
  Reply reply;
  // Takes encoded answers as they are; without it they are parsed and given to `reply`.
  EncodedReply encoded_reply = {};
};

class Dispatcher {
 public:
  // The pool runs asynchronous handlers, the long lane long ones, the turn lane (one thread) those
  // in turn; all must outlive the dispatcher.
  Dispatcher(util::WorkerPool& pool, util::WorkerPool& long_lane, util::WorkerPool& turn_lane)
      : pool_(pool), long_lane_(long_lane), turn_lane_(turn_lane) {}
  // Long handlers and those in turn share the pool: for callers that run one command at a time.
  explicit Dispatcher(util::WorkerPool& pool) : Dispatcher(pool, pool, pool) {}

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
  util::WorkerPool& long_lane_;
  util::WorkerPool& turn_lane_;
  std::unordered_map<std::string, Entry> handlers_;
};

}  // namespace commands
