// Resident memory of the real program while it downloads and verifies a 200 MiB release from a
// local HTTPS host: the release streams to disk and through the hash, so it must not grow with
// the file.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "proc_memory.h"
#include "support/ipc_process.h"
#include "support/release_host.h"
#include "support/release_signing.h"
#include "support/temp_dir.h"
#include "util/atomic_file.h"

namespace {

constexpr std::size_t kReleaseBytes = 200u << 20;

void BM_DownloadAndVerify200MiB(benchmark::State& state) {
  support::TempDir dir;
  const auto authority = support::TestAuthority::make(dir.path() / "tls");
  const auto key = support::make_signing_key(dir.path(), "release");
  std::string release(kReleaseBytes, '\0');
  for (std::size_t i = 0; i < release.size(); ++i) release[i] = static_cast<char>((i * 2654435761u) >> 13);
  const auto file = dir.path() / "orvalune";
  if (!util::write_file_atomic(file, release)) state.SkipWithError("cannot write the release");
  support::ReleaseHost host(authority);
  host.serve("/files/orvalune", {.body = std::move(release), .chunk_size = 256 * 1024});
  nlohmann::ordered_json manifest{{"version", "1.7.23"},
                                  {"platforms",
                                   {{"linux-x86_64",
                                     {{"url", host.url("/files/orvalune")},
                                      {"signature", support::sign_release(key, file, "version:1.7.23")}}}}}};
  host.serve("/download/latest.json", {.body = manifest.dump()});

  double growth = 0, hwm_growth = 0, seconds = 0;
  for (auto _ : state) {
    support::IpcProcess app({.root = dir.path() / "profile"});
    app.wait_event("ipc-ready");
    app.call("test:updater_config", {{"manifestUrl", host.url("/download/latest.json")},
                                     {"publicKey", key.public_base64},
                                     {"caFile", authority.ca_file},
                                     {"installPath", dir.path() / "installed"}});
    auto handle = app.call("plugin:updater|check")["value"]["handle"];
    const auto status = "/proc/" + std::to_string(app.pid()) + "/status";
    const long before = bench::proc_field_kib(status, "VmRSS");
    std::atomic<long> peak = before;
    std::atomic<bool> done = false;
    std::jthread sampler([&] {
      while (!done) {
        peak = std::max(peak.load(), bench::proc_field_kib(status, "VmRSS"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    });
    const auto began = std::chrono::steady_clock::now();
    auto answer = app.call("plugin:updater|download", {{"handle", handle}}, std::chrono::minutes(10));
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    done = true;
    sampler.join();
    if (answer["ok"] != true) state.SkipWithError(answer.dump().c_str());
    growth = static_cast<double>(peak - before) / 1024.0;
    hwm_growth = static_cast<double>(bench::proc_field_kib(status, "VmHWM") - before) / 1024.0;
  }
  state.counters["rss_growth_mib"] = growth;
  state.counters["hwm_over_start_mib"] = hwm_growth;
  state.counters["download_s"] = seconds;
}
BENCHMARK(BM_DownloadAndVerify200MiB)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
