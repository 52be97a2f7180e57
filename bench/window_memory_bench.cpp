// Proportional memory (Pss) of the whole process tree of a normal launch (the main process with
// its web and network processes), and the tree's CPU, on a fresh profile (its setup screens) and
// in personal mode: after a minute with the window shown, then with the window closed for five
// minutes (`BENCH_CLOSED_SECONDS`), CPU over the last minute of those. Runs itself under an Xvfb of
// its own (scripts/with-xvfb), as the window tests do.
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <signal.h>

#include <filesystem>
#include <numeric>
#include <optional>
#include <thread>

#include "proc_memory.h"
#include "settings/settings_file.h"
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

std::chrono::seconds closed_for() {
  const char* text = std::getenv("BENCH_CLOSED_SECONDS");
  return std::chrono::seconds(text ? std::atoi(text) : 300);
}

double tree_cpu_ms(int root) {
  const auto tree = bench::process_tree(root);
  return std::accumulate(tree.begin(), tree.end(), 0.0,
                         [](double sum, int pid) { return sum + std::max(bench::cpu_ms(pid), 0.0); });
}

// Percent of one core the tree used over `span`.
double tree_cpu_percent(int root, std::chrono::seconds span) {
  const double before = tree_cpu_ms(root);
  std::this_thread::sleep_for(span);
  return (tree_cpu_ms(root) - before) / static_cast<double>(std::chrono::milliseconds(span).count()) * 100.0;
}

void write_personal_settings(const std::filesystem::path& root) {
  settings::Settings s;
  s.local_only = true;
  s.onboarding_completed = true;
  s.consented = true;
  s.capture_consent_version = 1;
  s.launch_on_login = false;
  auto data = root / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data);
  if (!settings::save(data / "settings.json", s)) std::abort();
}

void shown_then_closed(benchmark::State& state, bool personal) {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return state.SkipWithError("no X display");
  for (auto _ : state) {
    support::TempDir dir;
    if (personal) write_personal_settings(dir.path());
    support::ChildProcess app(
        {support::orvalune_binary()},
        support::isolated_environment(dir.path(), "http://127.0.0.1:9", {support::own_display()}));
    Window root = DefaultRootWindow(display.get());
    std::optional<Window> window;
    if (!eventually(
            [&] { return (window = find_window(display.get(), root, "VemtoTracking")).has_value(); }) ||
        !eventually([&] { return mapped(display.get(), *window); }))
      return state.SkipWithError("the window never showed");
    std::this_thread::sleep_for(60s);
    state.counters["shown_Pss_MiB"] = bench::tree_pss_mib(app.pid());
    state.counters["shown_processes"] = static_cast<double>(bench::process_tree(app.pid()).size());

    request_close(display.get(), *window);
    if (!eventually([&] { return !mapped(display.get(), *window); }))
      return state.SkipWithError("still shown");
    std::this_thread::sleep_for(closed_for() - 60s);
    state.counters["closed_cpu_pct"] = tree_cpu_percent(app.pid(), 60s);
    state.counters["closed_Pss_MiB"] = bench::tree_pss_mib(app.pid());
    state.counters["closed_processes"] = static_cast<double>(bench::process_tree(app.pid()).size());
    state.counters["main_RSS_MiB"] = bench::resident_mib(app.pid());
    app.signal(SIGTERM);
    if (app.wait_exit(20s) != 0) return state.SkipWithError("the process did not end cleanly");
  }
}

void BM_FreshProfileShownThenClosed(benchmark::State& state) {
  shown_then_closed(state, false);
}
BENCHMARK(BM_FreshProfileShownThenClosed)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PersonalShownThenClosed(benchmark::State& state) {
  shown_then_closed(state, true);
}
BENCHMARK(BM_PersonalShownThenClosed)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  bench::ensure_own_display(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
