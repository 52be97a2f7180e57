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
                          const_cast<char*>("-screen 0 1280x800x24 -nolisten tcp -noreset")};
  args.insert(args.end(), argv, argv + argc);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
  std::perror("xvfb-run");
  std::exit(1);
}

// Runs this program again under an Xvfb of its own (scripts/with-xvfb), as the window tests do,
// whatever display the caller has.
inline void ensure_own_display(int argc, char** argv) {
  if (std::getenv("ORV_BENCH_OWN_DISPLAY")) return;
  setenv("ORV_BENCH_OWN_DISPLAY", "1", 1);
  std::vector<char*> args{const_cast<char*>(ORV_SOURCE_DIR "/scripts/with-xvfb")};
  args.insert(args.end(), argv, argv + argc);
  args.push_back(nullptr);
  execv(args[0], args.data());
  std::perror("scripts/with-xvfb");
  std::exit(1);
}

}  // namespace bench
