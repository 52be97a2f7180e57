// How long the GTK main loop is blocked while a year of `dashboard_data` (525,600 timeline
// entries, ~28 MB) goes through the window's bridge to the page: the real web view on the app's
// own page, the real bridge and dispatcher over a year-long personal store. A 1 ms heartbeat of
// high priority runs on the main loop; its longest gap between the call and the page holding the
// value is the stall. Runs itself under xvfb-run when there is no display.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bridge_stage.h"
#include "xvfb_reexec.h"

namespace {

using namespace bench;

void BM_YearThroughBridge(benchmark::State& state) {
  static Stage stage;
  Heartbeat beat;
  guint source = g_timeout_add_full(G_PRIORITY_HIGH, 1, Heartbeat::tick, &beat, nullptr);
  std::vector<double> stall_ms, page_ms;
  const std::string call =
      "window.__ORVALUNE__.invoke('dashboard_data', {fromTs: " + std::to_string(kYearStart) +
      ", toTs: " + std::to_string(kYearEnd) + "}).then((v) => v.timeline.length)";
  for (auto _ : state) {
    beat.arm();
    auto started = Clock::now();
    auto rows = stage.run_in_page(call);
    page_ms.push_back(ms(Clock::now() - started));
    stall_ms.push_back(ms(beat.longest));
    beat.armed = false;
    if (rows != std::to_string(kMinutes)) state.SkipWithError(("the page got " + rows).c_str());
  }
  g_source_remove(source);
  std::sort(stall_ms.begin(), stall_ms.end());
  std::sort(page_ms.begin(), page_ms.end());
  state.counters["stall_max_ms"] = stall_ms.back();
  state.counters["stall_median_ms"] = stall_ms[stall_ms.size() / 2];
  state.counters["in_page_ms"] = page_ms[page_ms.size() / 2];
}
BENCHMARK(BM_YearThroughBridge)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::ensure_display(argc, argv);
  gtk_init(&argc, &argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
