// `dashboard_data` through the stdio transport of the real executable, over a personal capture
// holding a year of one-row-per-minute activity: one day, one week and the whole year, and the
// resident memory of the process before a year's answer and 30 s after it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "proc_memory.h"
#include "settings/settings_file.h"
#include "storage/db.h"
#include "storage/transaction.h"
#include "support/ipc_process.h"
#include "support/temp_dir.h"
#include "util/uuid.h"
#include "year_of_activity.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using namespace bench;

// What the recorders add to such a year besides activity: a key-count bucket each minute and a
// screenshot every five minutes (rows alone: the dashboard only counts them).
void write_year_of_counts(const fs::path& path) {
  auto connection = storage::Connection::open(path, SQLITE_OPEN_READWRITE);
  if (!connection) die(connection.error().text());
  auto transaction = storage::Transaction::begin(*connection);
  auto keys = connection->prepare(
      "INSERT INTO keystroke_bucket (ts_bucket, count, client_uuid, synced, updated_at) VALUES (?, ?, ?, 1, "
      "?)");
  auto shots = connection->prepare(
      "INSERT INTO screenshot (ts, file_path, display_id, width, height, client_uuid, synced, updated_at) "
      "VALUES (?, ?, 0, 1920, 1080, ?, 1, ?)");
  if (!transaction || !keys || !shots) die("cannot prepare the counts' insert");
  for (std::int64_t minute = 0; minute < kMinutes; ++minute) {
    std::int64_t ts = kYearStart + minute * 60;
    if (!keys->run_with(ts, std::int64_t{40 + minute % 160}, util::Uuid::v4().str(), ts))
      die("key counts' insert failed");
    if (minute % 5 != 0) continue;
    auto file = "/captures/personal/screenshots/" + std::to_string(ts) + ".webp";
    if (!shots->run_with(ts, file, util::Uuid::v4().str(), ts) || !shots->reset())
      die("screenshots' insert failed");
  }
  if (!transaction->commit()) die("the counts' commit failed");
}

// A personal-mode profile whose capture holds the year, written in one transaction before the
// process starts, and the process running on it. BENCH_ORVALUNE names another build's executable
// to measure instead (the same store, for a comparison at the same load).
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
    write_year_of_activity(data / "captures" / "personal" / "data.db");
    write_year_of_counts(data / "captures" / "personal" / "data.db");
    // BENCH_WITHOUT_COVERING_INDEX=1 measures the store as version 3 had it (the index on ts only),
    // for a comparison at the same load; the store keeps its version, so nothing builds it again.
    if (const char* without = std::getenv("BENCH_WITHOUT_COVERING_INDEX"); without && *without == '1') {
      auto connection =
          storage::Connection::open(data / "captures" / "personal" / "data.db", SQLITE_OPEN_READWRITE);
      if (!connection || !connection->exec("DROP INDEX idx_activity_ts_covering"))
        die("cannot drop the index");
    }
    restart();
  }

  // A fresh process on the same profile.
  void restart() {
    app.reset();
    const char* binary = std::getenv("BENCH_ORVALUNE");
    app = std::make_unique<support::IpcProcess>(
        support::IpcEnvironment{.root = dir.path(), .binary = binary ? binary : ""});
    if (!app->wait_event("ipc-ready")) die("no ipc-ready");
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

// answer_ms: from sending the call until its whole answer line has arrived; app_cpu_ms: the CPU
// time the process spent on it (what a busy machine cannot inflate much); parse_ms: reading that
// line into JSON on this side, as the page would. The iteration time is both.
void run_range(benchmark::State& state, std::int64_t from, std::int64_t to, std::size_t expected_rows) {
  auto& year = profile();
  std::vector<double> answer_ms, app_cpu_ms, parse_ms;
  std::size_t bytes = 0;
  for (auto _ : state) {
    double cpu_before = cpu_ms(year.app->pid());
    auto started = Clock::now();
    auto line =
        year.app->call_raw("dashboard_data", {{"fromTs", from}, {"toTs", to}}, std::chrono::seconds(60));
    answer_ms.push_back(ms_since(started));
    app_cpu_ms.push_back(cpu_ms(year.app->pid()) - cpu_before);
    if (!line) die("no answer");
    started = Clock::now();
    auto answer = nlohmann::ordered_json::parse(*line);
    parse_ms.push_back(ms_since(started));
    bytes = line->size();
    if (answer["value"]["timeline"].size() != expected_rows) state.SkipWithError("wrong number of rows");
  }
  state.counters["answer_ms"] = median(answer_ms);
  state.counters["app_cpu_ms"] = median(app_cpu_ms);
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

// Drops the store's pages from the page cache, as after a reboot or a long while: what a first
// answer after the year was written has to read from disk (on this machine's virtual disk).
void drop_cached_pages(const fs::path& store) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    auto path = store.string() + suffix;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

// The first year's answer of a fresh process, its store's pages out of the page cache.
void BM_FirstYearAnswerCold(benchmark::State& state) {
  auto& year = profile();
  auto store = year.dir.path() / "data" / "com.halvoric.vemtotracking" / "captures" / "personal" / "data.db";
  std::vector<double> answer_ms;
  for (auto _ : state) {
    state.PauseTiming();
    year.app.reset();
    drop_cached_pages(store);
    year.restart();
    state.ResumeTiming();
    auto started = Clock::now();
    if (!year.app->call_raw("dashboard_data", {{"fromTs", kYearStart}, {"toTs", kYearEnd}},
                            std::chrono::seconds(60)))
      die("no answer");
    answer_ms.push_back(ms_since(started));
  }
  state.counters["answer_ms"] = median(answer_ms);
  state.counters["slowest_ms"] = *std::max_element(answer_ms.begin(), answer_ms.end());
}
BENCHMARK(BM_FirstYearAnswerCold)->Iterations(3)->Unit(benchmark::kMillisecond);

// A fresh process answers a day (as the dashboard first does), then the year; resident memory is
// read before the year, right after its answer, and each second for 30 s. back_s: when it was
// first within 10 MiB of before again (-1: never).
void BM_ResidentAfterYear(benchmark::State& state) {
  auto& year = profile();
  year.restart();
  std::int64_t day = kYearStart + 180 * kDay;
  for (auto _ : state) {
    if (!year.app->call_raw("dashboard_data", {{"fromTs", day}, {"toTs", day + kDay}})) die("no answer");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double before = resident_mib(year.app->pid());
    if (!year.app->call_raw("dashboard_data", {{"fromTs", kYearStart}, {"toTs", kYearEnd}},
                            std::chrono::seconds(60)))
      die("no answer");
    double at_answer = resident_mib(year.app->pid());
    double back_s = -1, after = at_answer;
    for (int second = 1; second <= 30; ++second) {
      std::this_thread::sleep_for(std::chrono::seconds(1));
      after = resident_mib(year.app->pid());
      if (back_s < 0 && after - before <= 10.0) back_s = second;
    }
    state.counters["before_MiB"] = before;
    state.counters["answered_MiB"] = at_answer;
    state.counters["after_30s_MiB"] = after;
    state.counters["growth_MiB"] = after - before;
    state.counters["back_s"] = back_s;
  }
}
BENCHMARK(BM_ResidentAfterYear)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
