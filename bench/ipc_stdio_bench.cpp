// Start-up until "ipc-ready", the round trip of `ping` over the stdio transport, and resident
// memory after a quiet minute in personal mode, all on the real executable.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "support/ipc_process.h"
#include "support/temp_dir.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long resident_kib(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

void BM_StartupUntilReady(benchmark::State& state) {
  std::vector<double> ms;
  for (auto _ : state) {
    support::TempDir dir;
    auto started = Clock::now();
    support::IpcProcess app({.root = dir.path()});
    if (!app.wait_event("ipc-ready")) state.SkipWithError("no ipc-ready");
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
  }
  state.counters["median_ms"] = median(ms);
}
BENCHMARK(BM_StartupUntilReady)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_PingRoundTrip(benchmark::State& state) {
  support::TempDir dir;
  support::IpcProcess app({.root = dir.path()});
  app.wait_event("ipc-ready");
  std::vector<double> us;
  us.reserve(10'000);
  for (auto _ : state) {
    auto started = Clock::now();
    app.call("ping");
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - started).count());
  }
  state.counters["median_us"] = median(us);
}
BENCHMARK(BM_PingRoundTrip)->Iterations(10'000)->Unit(benchmark::kMicrosecond);

void BM_ResidentAfterIdleMinute(benchmark::State& state) {
  for (auto _ : state) {
    support::TempDir dir;
    support::IpcProcess app({.root = dir.path()});
    app.wait_event("ipc-ready");
    app.call("ping");
    std::this_thread::sleep_for(std::chrono::seconds(60));
    state.counters["rss_mib"] = static_cast<double>(resident_kib(app.pid())) / 1024.0;
  }
}
BENCHMARK(BM_ResidentAfterIdleMinute)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
