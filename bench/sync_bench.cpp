// The batch upload end to end: 100,000 pending activity rows uploaded by one pass to a local fake
// service (batches of 500, the service decoding each batch and accepting every row, the rows marked
// synced). Reports rows per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "sync/sync_pass.h"
#include "sync/sync_world.h"

namespace {

constexpr std::int64_t kRows = 100'000;

[[noreturn]] void die(const char* what) {
  std::fprintf(stderr, "sync_bench: %s\n", what);
  std::exit(1);
}

void accept_every_row(support::FakeService& service) {
  service.respond_with("POST", "/v1/sync/batch", [](const support::RecordedRequest& request) {
    nlohmann::json accepted = nlohmann::json::object();
    const auto body = request.json();
    for (const char* kind : {"activity", "keystrokes", "browser"}) {
      auto& ids = accepted[kind] = nlohmann::json::array();
      for (const auto& row : body[kind]) ids.push_back(row["client_uuid"]);
    }
    return support::FakeResponse::json(200, {{"accepted", accepted}});
  });
}

void BM_UploadPendingActivity(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto world = std::make_unique<testing_sync::SyncWorld>();
    world->sign_in();
    accept_every_row(world->service);
    world->add_activity(kRows);
    if (world->pending() != kRows) die("backlog not written");
    state.ResumeTiming();

    if (syncing::run_once(world->ctx()) != syncing::RunOutcome::Synced) die("pass did not sync");

    state.PauseTiming();
    if (world->pending() != 0) die("rows left pending");
    world.reset();
    state.ResumeTiming();
  }
  state.counters["rows_per_s"] =
      benchmark::Counter(static_cast<double>(kRows * state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_UploadPendingActivity)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
