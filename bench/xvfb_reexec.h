#pragma once
// Benchmarks that need an X display run themselves again under xvfb-run when there is none.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace bench {

inline void ensure_display(int argc, char** argv) {
  if (std::getenv("DISPLAY")) return;
  std::vector<char*> args{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                          const_cast<char*>("-screen 0 1280x800x24 -nolisten tcp")};
  args.insert(args.end(), argv, argv + argc);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
  std::perror("xvfb-run");
  std::exit(1);
}

}  // namespace bench
