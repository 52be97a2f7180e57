// Proportional memory (Pss) of the whole process tree of a normal launch (the main process with
// its web and network processes) on a fresh profile: after a minute with the window shown, then
// after a minute with it closed (hidden). Runs itself under xvfb-run when there is no display.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <signal.h>

#include <memory>
#include <optional>
#include <thread>

#include "proc_memory.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "support/x11_windows.h"
#include "xvfb_reexec.h"

namespace {

using namespace std::chrono_literals;
using support::DisplayPtr;
using support::find_window;
using support::mapped;
using support::request_close;

template <class Condition>
bool eventually(Condition condition) {
  auto deadline = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < deadline && !condition()) std::this_thread::sleep_for(100ms);
  return condition();
}

void BM_ProcessTreeShownThenHidden(benchmark::State& state) {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return state.SkipWithError("no X display");
  for (auto _ : state) {
    support::TempDir dir;
    support::ChildProcess app({support::orvalune_binary()},
                              support::isolated_environment(dir.path(), "http://127.0.0.1:9", {}));
    Window root = DefaultRootWindow(display.get());
    std::optional<Window> window;
    if (!eventually(
            [&] { return (window = find_window(display.get(), root, "VemtoTracking")).has_value(); }) ||
        !eventually([&] { return mapped(display.get(), *window); }))
      return state.SkipWithError("the window never showed");
    std::this_thread::sleep_for(60s);
    state.counters["shown_Pss_MiB"] = bench::tree_pss_mib(app.pid());
    state.counters["processes"] = static_cast<double>(bench::process_tree(app.pid()).size());
    state.counters["main_RSS_MiB"] = bench::resident_mib(app.pid());

    request_close(display.get(), *window);
    if (!eventually([&] { return !mapped(display.get(), *window); }))
      return state.SkipWithError("still shown");
    std::this_thread::sleep_for(60s);
    state.counters["hidden_Pss_MiB"] = bench::tree_pss_mib(app.pid());
    app.signal(SIGTERM);
    app.wait_exit(20s);
  }
}
BENCHMARK(BM_ProcessTreeShownThenHidden)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  bench::ensure_display(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
