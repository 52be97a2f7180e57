#pragma once
// The page's "plugin:updater|check", "|download" and "|install" calls, run off the main thread on
// a small pool of their own so that a long download holds up no other command.
#include <string>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#include "update/updater.h"
#include "util/worker_pool.h"

namespace commands {

class UpdaterOperations {
 public:
  // `updater` must outlive this object.
  explicit UpdaterOperations(update::Updater& updater) : updater_(updater) {}
  // Cancels running transfers and waits for their calls to end.
  ~UpdaterOperations() { updater_.cancel(); }

  static bool is_updater_operation(std::string_view name) { return name.starts_with("plugin:updater|"); }

  // Replies exactly once, from a worker thread.
  void call(const std::string& name, const nlohmann::ordered_json& args, Reply reply);

 private:
  Answer run(const std::string& name, const nlohmann::ordered_json& args);

  update::Updater& updater_;
  util::WorkerPool pool_{2};  // last member: joined first
};

}  // namespace commands
