#pragma once
// The --ipc-stdio transport: requests {"id", "cmd", "args"} in, answers and events out.
// Names the dispatcher does not know go to the extra routes ("test:" controls, "plugin:" shell
// operations) and otherwise get "Command {} not found".
#include <functional>
#include <map>
#include <string>

#include "app/stdout_channel.h"
#include "commands/dispatcher.h"
#include "commands/shell_operations.h"

namespace app {

class IpcStdio {
 public:
  using Route = std::function<commands::Answer(const nlohmann::ordered_json& args)>;

  IpcStdio(StdoutChannel& out, const commands::Dispatcher& dispatcher, commands::ShellOperations& shell)
      : out_(out), dispatcher_(dispatcher), shell_(shell) {}

  void add_route(std::string name, Route route) {
    routes_.insert_or_assign(std::move(name), std::move(route));
  }

  // Handles one input line on the main thread.
  void handle_line(const std::string& line);

 private:
  StdoutChannel& out_;
  const commands::Dispatcher& dispatcher_;
  commands::ShellOperations& shell_;
  std::map<std::string, Route, std::less<>> routes_;
};

}  // namespace app
