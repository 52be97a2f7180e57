#include "app/restart.h"

#include "platform/autostart.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace app {
namespace {

std::vector<std::string>& command_line() {
  static std::vector<std::string> arguments;
  return arguments;
}

std::string& executable_path() {
  static std::string path;
  return path;
}

}  // namespace

const std::string& program_path() {
  return executable_path();
}

void remember_command_line(int argc, char** argv) {
  command_line().assign(argv, argv + argc);
  std::error_code ec;
  executable_path() = std::filesystem::read_symlink("/proc/self/exe", ec).string();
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
  const auto& path = program_path();
  ::execv(path.empty() ? "/proc/self/exe" : path.c_str(), argv.data());
  return util::err(std::string("restart failed: ") + std::strerror(errno));
}

}  // namespace app
