#pragma once
// Running processes as /proc tells it: resident size and CPU time of one process, proportional
// size (Pss: shared pages divided among their users) of a process with all its descendants.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// The whole of a /proc file; empty when the process has gone (a read then fails with ESRCH,
// which the standard streams would throw for).
inline std::string read_proc_file(const std::filesystem::path& file) {
  std::string text;
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char chunk[4096];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
    text.append(chunk, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

// A "Name:   123 kB" field of a /proc status-like file, in KiB; -1 when absent.
inline long proc_field_kib(const std::filesystem::path& file, const std::string& name) {
  std::istringstream in(read_proc_file(file));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

inline double resident_mib(int pid) {
  return static_cast<double>(proc_field_kib("/proc/" + std::to_string(pid) + "/status", "VmRSS")) / 1024.0;
}

// User and system CPU time the process has used so far, in milliseconds.
inline double cpu_ms(int pid) {
  const std::string stat = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  auto after_name = stat.rfind(')');
  if (after_name == std::string::npos) return -1;
  std::istringstream fields(stat.substr(after_name + 2));
  std::string field;
  for (int i = 0; i < 11; ++i) fields >> field;  // state .. cmajflt
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

inline int parent_of(const std::string& pid) {
  const std::string stat = read_proc_file("/proc/" + pid + "/stat");
  auto after_name = stat.rfind(')');  // the name may hold spaces and parentheses
  if (after_name == std::string::npos) return -1;
  char state = 0;
  int parent = -1;
  std::sscanf(stat.c_str() + after_name + 1, " %c %d", &state, &parent);
  return parent;
}

// The process and every descendant alive now.
inline std::vector<int> process_tree(int root) {
  std::set<int> tree{root};
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const auto name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      int pid = std::stoi(name);
      if (!tree.contains(pid) && tree.contains(parent_of(name))) grew = tree.insert(pid).second;
    }
  }
  return {tree.begin(), tree.end()};
}

inline double tree_pss_mib(int root) {
  long kib = 0;
  for (int pid : process_tree(root)) {
    long pss = proc_field_kib("/proc/" + std::to_string(pid) + "/smaps_rollup", "Pss");
    if (pss > 0) kib += pss;
  }
  return static_cast<double>(kib) / 1024.0;
}

}  // namespace bench
