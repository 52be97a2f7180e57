// Whether the window keeps drawing and answering while a year's export or dashboard is under way:
// the real window and web view on the app's own page, the real bridge and dispatcher over a
// year-long personal store (525,600 activity rows). The page calls the command, and meanwhile
// `ping` every 20 ms. Figures: the longest gap between two frames of the window's frame clock
// (which ticks every frame while a tick callback is on), the longest stall of a 1 ms heartbeat of
// high priority on the main loop, and the slowest ping's round trip in the page. Runs itself under
// an Xvfb of its own.
#include <benchmark/benchmark.h>

#include <string>

#include "bridge_stage.h"
#include "xvfb_reexec.h"

namespace {

using namespace bench;

// The longest time between two frames while armed.
struct FrameGaps {
  bool armed = false;
  gint64 last_us = 0;
  gint64 longest_us = 0;

  static gboolean tick(GtkWidget*, GdkFrameClock* clock, gpointer self) {
    auto& gaps = *static_cast<FrameGaps*>(self);
    const gint64 now = gdk_frame_clock_get_frame_time(clock);
    if (gaps.armed && gaps.last_us) gaps.longest_us = std::max(gaps.longest_us, now - gaps.last_us);
    gaps.last_us = now;
    return G_SOURCE_CONTINUE;
  }
  void arm() {
    armed = true;
    last_us = 0;
    longest_us = 0;
  }
};

// The page's script: the command, with pings beside it until it answers; resolves to
// "<what the command gave>/<slowest ping ms>/<pings>".
std::string call_with_pings(const std::string& command, const std::string& args, const std::string& result) {
  return "(async () => { const invoke = window.__ORVALUNE__.invoke; let done = false; let slowest = 0; "
         "let pings = 0; const call = invoke('" +
         command + "', " + args + ").then((v) => { done = true; return " + result +
         "; }, (e) => { done = true; return 'failed ' + e; }); "
         "while (!done) { const t = performance.now(); await invoke('ping'); "
         "slowest = Math.max(slowest, performance.now() - t); pings += 1; "
         "await new Promise((r) => setTimeout(r, 20)); } "
         "return (await call) + '/' + slowest.toFixed(1) + '/' + pings; })()";
}

void run_beside_window(benchmark::State& state, const std::string& command, const std::string& result,
                       const std::string& expected) {
  static Stage stage;
  const auto out = stage.dir.path() / "export";
  std::filesystem::create_directories(out);
  const std::string args = "{dir: '" + out.string() + "', fromTs: " + std::to_string(kYearStart) +
                           ", toTs: " + std::to_string(kYearEnd) + "}";
  const auto script = call_with_pings(command, args, result);
  Heartbeat beat;
  FrameGaps frames;
  const guint beat_source = g_timeout_add_full(G_PRIORITY_HIGH, 1, Heartbeat::tick, &beat, nullptr);
  const guint frame_source =
      gtk_widget_add_tick_callback(stage.window->widget(), FrameGaps::tick, &frames, nullptr);
  double frame_gap_ms = 0, stall_ms = 0, ping_ms = 0, pings = 0;
  for (auto _ : state) {
    beat.arm();
    frames.arm();
    const auto answer = stage.run_in_page(script);
    const auto first = answer.find('/');
    const auto second = answer.find('/', first + 1);
    if (first == std::string::npos || second == std::string::npos || answer.substr(0, first) != expected)
      return state.SkipWithError(("the page got " + answer).c_str());
    frame_gap_ms = std::max(frame_gap_ms, frames.longest_us / 1000.0);
    stall_ms = std::max(stall_ms, ms(beat.longest));
    ping_ms = std::max(ping_ms, std::stod(answer.substr(first + 1, second - first - 1)));
    pings += std::stod(answer.substr(second + 1));
    beat.armed = frames.armed = false;
  }
  gtk_widget_remove_tick_callback(stage.window->widget(), frame_source);
  g_source_remove(beat_source);
  state.counters["frame_gap_max_ms"] = frame_gap_ms;
  state.counters["stall_max_ms"] = stall_ms;
  state.counters["ping_max_ms"] = ping_ms;
  state.counters["pings"] = pings;
}

void BM_WindowBesideYearExportJson(benchmark::State& state) {
  run_beside_window(state, "export_json", "v.files[0].rows", std::to_string(kMinutes));
}
void BM_WindowBesideYearExportCsv(benchmark::State& state) {
  run_beside_window(state, "export_csv", "v.files[0].rows", std::to_string(kMinutes));
}
void BM_WindowBesideYearDashboard(benchmark::State& state) {
  run_beside_window(state, "dashboard_data", "v.timeline.length", std::to_string(kMinutes));
}
BENCHMARK(BM_WindowBesideYearExportJson)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowBesideYearExportCsv)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowBesideYearDashboard)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::ensure_own_display(argc, argv);
  gtk_init(&argc, &argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
