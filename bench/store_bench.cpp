// The capture store under a year of one-row-per-minute activity: one day and one year read by
// range and summed per application, and single-row inserts.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "storage/db.h"
#include "storage/integrity_check.h"
#include "support/temp_dir.h"
#include "util/uuid.h"
#include "year_of_activity.h"

namespace {

namespace fs = std::filesystem;
using storage::Db;
using namespace bench;

// A year of activity written in one transaction through a connection of its own, then opened as
// the application opens it.
struct YearStore {
  support::TempDir dir;
  Db::Handle db;

  YearStore() {
    auto path = dir.path() / "data.db";
    write_year_of_activity(path);
    auto opened = Db::open(path);
    if (!opened) die(opened.error().text());
    db = std::move(*opened);
  }
};

YearStore& year_store() {
  static YearStore store;
  return store;
}

std::unordered_map<std::string, std::int64_t> totals_by_app(Db& db, std::int64_t from, std::int64_t to) {
  auto rows = db.activity_between(from, to);
  if (!rows) die(rows.error().text());
  std::unordered_map<std::string, std::int64_t> totals;
  for (const auto& row : *rows) totals[row.app_name] += row.duration_s;
  return totals;
}

void BM_DayReadAndSumPerApp(benchmark::State& state) {
  auto& store = year_store();
  std::int64_t day = kYearStart + 180 * kDay;
  for (auto _ : state) benchmark::DoNotOptimize(totals_by_app(*store.db, day, day + kDay));
  state.counters["rows"] = 1440;
}
BENCHMARK(BM_DayReadAndSumPerApp)->Unit(benchmark::kMillisecond);

void BM_YearReadAndSumPerApp(benchmark::State& state) {
  auto& store = year_store();
  for (auto _ : state) benchmark::DoNotOptimize(totals_by_app(*store.db, kYearStart, kYearEnd));
  state.counters["rows"] = kMinutes;
}
BENCHMARK(BM_YearReadAndSumPerApp)->Unit(benchmark::kMillisecond)->Iterations(5);

// Totals only, without the rows: what a per-application breakdown needs.
void BM_YearTotalsPerApp(benchmark::State& state) {
  auto& store = year_store();
  for (auto _ : state) {
    auto totals = store.db->activity_totals_between(kYearStart, kYearEnd);
    if (!totals) die(totals.error().text());
    benchmark::DoNotOptimize(totals);
  }
  state.counters["rows"] = kMinutes;
}
BENCHMARK(BM_YearTotalsPerApp)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: SQLite grouping the same year itself.
void BM_YearPlainSqlGroupBy(benchmark::State& state) {
  auto& store = year_store();
  auto connection = storage::Connection::open(store.dir.path() / "data.db", SQLITE_OPEN_READWRITE);
  if (!connection) die(connection.error().text());
  for (auto _ : state) {
    auto query = connection->prepare(
        "SELECT app_name, SUM(duration_s) FROM activity_sample WHERE ts >= ? AND ts < ? GROUP BY app_name");
    if (!query || !query->bind_all(kYearStart, kYearEnd)) die("cannot prepare the group query");
    std::int64_t groups = 0;
    while (*query->step()) ++groups;
    benchmark::DoNotOptimize(groups);
  }
}
BENCHMARK(BM_YearPlainSqlGroupBy)->Unit(benchmark::kMillisecond)->Iterations(5);

// The integrity check that runs in the background after every opening, over the whole year.
void BM_YearQuickCheck(benchmark::State& state) {
  auto& store = year_store();
  const auto path = store.dir.path() / "data.db";
  for (auto _ : state) {
    auto health = std::make_shared<storage::StoreHealth>(path);
    if (!storage::run_quick_check(path, health) || health->damaged()) die("quick check failed");
  }
  state.counters["MiB"] = static_cast<double>(fs::file_size(path)) / (1024 * 1024);
}
BENCHMARK(BM_YearQuickCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_InsertSingleRow(benchmark::State& state) {
  support::TempDir dir;
  auto db = Db::open(dir.path() / "data.db");
  if (!db) die(db.error().text());
  std::int64_t ts = kYearStart;
  for (auto _ : state) {
    auto id = (*db)->insert_activity_sample(
        {.ts = ts++, .app_name = "Editor", .window_title = "main.cpp", .pid = 42, .duration_s = 60});
    if (!id) die(id.error().text());
  }
  state.counters["inserts/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_InsertSingleRow)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
