// The year's answer of `dashboard_data` made inside one process, apart from the transport: the
// store's rows stepped alone, then stepped and written as the answer, so that a profile of either
// shows where the time of the whole call goes.
#include <benchmark/benchmark.h>

#include "commands/dashboard_writer.h"
#include "storage/db.h"
#include "support/temp_dir.h"
#include "year_of_activity.h"

namespace {

using namespace bench;

struct YearStore {
  support::TempDir dir;
  storage::Db::Handle db;

  YearStore() {
    auto path = dir.path() / "data.db";
    write_year_of_activity(path);
    auto opened = storage::Db::open(path);
    if (!opened) die(opened.error().text());
    db = std::move(*opened);
  }
};

YearStore& year_store() {
  static YearStore store;
  return store;
}

void BM_YearSpansStepped(benchmark::State& state) {
  auto& store = year_store();
  for (auto _ : state) {
    std::int64_t total = 0;
    auto read = store.db->each_activity_span(
        kYearStart, kYearEnd, [&total](const storage::ActivitySpan& span) { total += span.duration_s; });
    if (!read) die(read.error().text());
    benchmark::DoNotOptimize(total);
  }
  state.counters["rows"] = kMinutes;
}
BENCHMARK(BM_YearSpansStepped)->Unit(benchmark::kMillisecond);

void BM_YearAnswerWritten(benchmark::State& state) {
  auto& store = year_store();
  for (auto _ : state) {
    commands::DashboardWriter writer;
    auto read = store.db->each_activity_span(
        kYearStart, kYearEnd, [&writer](const storage::ActivitySpan& span) { writer.add(span); });
    if (!read) die(read.error().text());
    auto answer = std::move(writer).finish({.total_active_s = writer.total_s()});
    benchmark::DoNotOptimize(answer.text().data());
  }
  state.counters["rows"] = kMinutes;
}
BENCHMARK(BM_YearAnswerWritten)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
