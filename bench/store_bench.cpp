// The capture store under a year of one-row-per-minute activity: one day and one year read by
// range and summed per application, and single-row inserts.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>

#include "storage/db.h"
#include "storage/transaction.h"
#include "util/uuid.h"

namespace {

namespace fs = std::filesystem;
using storage::Db;

constexpr std::int64_t kYearStart = 1'735'689'600;  // 2025-01-01 00:00 UTC
constexpr std::int64_t kMinutes = 525'600;
constexpr std::int64_t kDay = 86'400;
constexpr std::int64_t kYearEnd = kYearStart + kMinutes * 60;

const char* const kApps[] = {"Editor",   "Terminal",    "Browser", "Mail",   "Chat",
                             "Calendar", "Notes",       "Music",   "Files",  "Settings",
                             "Preview",  "Spreadsheet", "Slides",  "Design", "Database",
                             "Console",  "Maps",        "Photos",  "Video",  "Tasks"};

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "store_bench: %s\n", what.c_str());
  std::exit(1);
}

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "orvalune-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) die("cannot create a temporary directory");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A year of activity written in one transaction through a connection of its own, then opened as
// the application opens it.
struct YearStore {
  TempDir dir;
  Db::Handle db;

  YearStore() {
    auto path = dir.path() / "data.db";
    if (!Db::open(path)) die("cannot create the store");
    fill(path);
    auto opened = Db::open(path);
    if (!opened) die(opened.error().text());
    db = std::move(*opened);
  }

  static void fill(const fs::path& path) {
    auto connection = storage::Connection::open(path, SQLITE_OPEN_READWRITE);
    if (!connection) die(connection.error().text());
    auto transaction = storage::Transaction::begin(*connection);
    auto insert = connection->prepare(
        "INSERT INTO activity_sample (ts, app_name, window_title, pid, duration_s, client_uuid, synced, "
        "updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, 1, ?)");
    if (!transaction || !insert) die("cannot prepare the bulk insert");
    for (std::int64_t minute = 0; minute < kMinutes; ++minute) {
      std::int64_t ts = kYearStart + minute * 60;
      const char* app = kApps[(minute * 7 + minute / 45) % std::size(kApps)];
      auto title = std::string(app) + " - document " + std::to_string(minute % 997);
      if (!insert->bind_all(ts, app, title, std::int64_t{1000 + minute % 50}, std::int64_t{60},
                            util::Uuid::v4().str(), ts) ||
          !insert->run() || !insert->reset()) {
        die("bulk insert failed");
      }
    }
    if (!transaction->commit()) die("bulk commit failed");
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

void BM_InsertSingleRow(benchmark::State& state) {
  TempDir dir;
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
