// `dashboard_data` through the stdio transport of the real executable, over a personal capture
// holding a year of one-row-per-minute activity: one day, one week and the whole year.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "settings/settings_file.h"
#include "storage/db.h"
#include "storage/transaction.h"
#include "support/ipc_process.h"
#include "support/temp_dir.h"
#include "util/uuid.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t kYearStart = 1'735'689'600;  // 2025-01-01 00:00 UTC
constexpr std::int64_t kMinutes = 525'600;
constexpr std::int64_t kDay = 86'400;

const char* const kApps[] = {"Editor", "Terminal", "Browser",  "Mail",    "Chat",  "Calendar", "Notes",
                             "Music",  "Files",    "Settings", "Preview", "Sheet", "Slides",   "Design"};

[[noreturn]] void die(const std::string& what) {
  std::fprintf(stderr, "dashboard_bench: %s\n", what.c_str());
  std::exit(1);
}

// A personal-mode profile whose capture holds the year, written in one transaction before the
// process starts, and the process running on it.
struct YearProfile {
  support::TempDir dir;
  std::unique_ptr<support::IpcProcess> app;

  YearProfile() {
    auto data = dir.path() / "data" / "com.halvoric.vemtotracking";
    settings::Settings s;
    s.local_only = true;
    s.launch_on_login = false;
    fs::create_directories(data / "captures" / "personal");
    if (!settings::save(data / "settings.json", s)) die("cannot write the settings");
    fill(data / "captures" / "personal" / "data.db");
    app = std::make_unique<support::IpcProcess>(support::IpcEnvironment{.root = dir.path()});
    if (!app->wait_event("ipc-ready")) die("no ipc-ready");
  }

  static void fill(const fs::path& path) {
    if (!storage::Db::open(path)) die("cannot create the store");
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

YearProfile& profile() {
  static YearProfile year;
  return year;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double ms_since(Clock::time_point started) {
  return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
}

// answer_ms: from sending the call until its whole answer line has arrived; parse_ms: reading
// that line into JSON on this side, as the page would. The iteration time is both.
void run_range(benchmark::State& state, std::int64_t from, std::int64_t to, std::size_t expected_rows) {
  auto& year = profile();
  std::vector<double> answer_ms, parse_ms;
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto started = Clock::now();
    auto line =
        year.app->call_raw("dashboard_data", {{"fromTs", from}, {"toTs", to}}, std::chrono::seconds(60));
    answer_ms.push_back(ms_since(started));
    if (!line) die("no answer");
    started = Clock::now();
    auto answer = nlohmann::ordered_json::parse(*line);
    parse_ms.push_back(ms_since(started));
    bytes = line->size();
    if (answer["value"]["timeline"].size() != expected_rows) state.SkipWithError("wrong number of rows");
  }
  state.counters["answer_ms"] = median(answer_ms);
  state.counters["parse_ms"] = median(parse_ms);
  state.counters["MiB"] = static_cast<double>(bytes) / (1 << 20);
  state.counters["rows"] = static_cast<double>(expected_rows);
}

void BM_DashboardDay(benchmark::State& state) {
  std::int64_t day = kYearStart + 180 * kDay;
  run_range(state, day, day + kDay, 1440);
}
BENCHMARK(BM_DashboardDay)->Iterations(50)->Unit(benchmark::kMillisecond);

void BM_DashboardWeek(benchmark::State& state) {
  std::int64_t week = kYearStart + 180 * kDay;
  run_range(state, week, week + 7 * kDay, 7 * 1440);
}
BENCHMARK(BM_DashboardWeek)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_DashboardYear(benchmark::State& state) {
  run_range(state, kYearStart, kYearStart + kMinutes * 60, kMinutes);
}
BENCHMARK(BM_DashboardYear)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
