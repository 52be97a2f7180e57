// Proportional memory (Pss) of the whole process tree of a normal launch (the main process with
// its web and network processes), and the tree's CPU, on a fresh profile (its setup screens), in
// personal mode and in a task-timer workspace: after a minute with the window shown, then with the
// window closed for five minutes (`BENCH_CLOSED_SECONDS`), CPU over the last minute of those. Runs
// itself under an Xvfb of its own (scripts/with-xvfb), as the window tests do.

// Before X11, whose macros (Status) would clash with them.
#include <nlohmann/json.hpp>

#include "settings/settings_file.h"

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <numeric>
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

enum class Mode { fresh, personal, task_workspace };

std::filesystem::path app_data(const std::filesystem::path& root) {
  return root / "data" / "com.halvoric.vemtotracking";
}

void write_settings(const std::filesystem::path& root, bool local_only) {
  settings::Settings s;
  s.local_only = local_only;
  s.onboarding_completed = true;
  s.consented = true;
  s.capture_consent_version = 1;
  s.launch_on_login = false;
  std::filesystem::create_directories(app_data(root));
  if (!settings::save(app_data(root) / "settings.json", s)) std::abort();
}

// A member of a team workspace (the task timer's mode) whose service cannot be reached.
void write_team_session(const std::filesystem::path& root, const std::string& backend_url) {
  const auto team = "3c9b1f0e-8a7d-4e6c-9b5a-1d2e3f4a5b71";
  nlohmann::ordered_json session = {
      {"access_token", "a0"},
      {"refresh_token", "r0"},
      {"email", "member@example.com"},
      {"business_id", team},
      {"display_name", "Member"},
      {"username", "member"},
      {"account_type", "employee"},
      {"user_id", "6f1c2d3e-4b5a-4978-8a6b-5c4d3e2f1a0b"},
      {"workspaces", {{{"id", team}, {"name", "Acme"}, {"kind", "team"}, {"role", "employee"}}}},
      {"backend_url", backend_url}};
  std::ofstream(app_data(root) / "session.json") << session.dump();
  std::filesystem::permissions(app_data(root) / "session.json",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void shown_then_closed(benchmark::State& state, Mode mode) {
  const std::string backend_url = "http://127.0.0.1:9";
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return state.SkipWithError("no X display");
  for (auto _ : state) {
    support::TempDir dir;
    if (mode != Mode::fresh) write_settings(dir.path(), mode == Mode::personal);
    if (mode == Mode::task_workspace) write_team_session(dir.path(), backend_url);
    support::ChildProcess app(
        {support::orvalune_binary()},
        support::isolated_environment(dir.path(), backend_url, {support::own_display()}));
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
  shown_then_closed(state, Mode::fresh);
}
BENCHMARK(BM_FreshProfileShownThenClosed)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PersonalShownThenClosed(benchmark::State& state) {
  shown_then_closed(state, Mode::personal);
}
BENCHMARK(BM_PersonalShownThenClosed)->Iterations(1)->Unit(benchmark::kSecond);

// The page keeps running while hidden here (the task timer, its queue, the tray's task items).
void BM_TaskWorkspaceShownThenClosed(benchmark::State& state) {
  shown_then_closed(state, Mode::task_workspace);
}
BENCHMARK(BM_TaskWorkspaceShownThenClosed)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  bench::ensure_own_display(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
