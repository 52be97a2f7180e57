#include "app/restart.h"

#include "platform/autostart.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace app {
namespace {

std::vector<std::string>& command_line() {
  static std::vector<std::string> arguments;
  return arguments;
}

}  // namespace

void remember_command_line(int argc, char** argv) {
  command_line().assign(argv, argv + argc);
}

bool launched_at_login() {
  std::vector<const char*> argv;
  for (const auto& argument : command_line()) argv.push_back(argument.c_str());
  return platform::launched_at_login(static_cast<int>(argv.size()), argv.data());
}

util::Status exec_self() {
  std::vector<char*> argv;
  for (auto& argument : command_line()) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv("/proc/self/exe", argv.data());
  return util::err(std::string("restart failed: ") + std::strerror(errno));
}

}  // namespace app
