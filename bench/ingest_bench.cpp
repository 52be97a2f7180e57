// Accepted extension visits per second on "/ingest": keep-alive clients on 127.0.0.1 (1, 32, and a
// burst of 64 connecting at once) post distinct visits into a real capture store (personal mode,
// recording on, synchronous FULL), a bounded number each; every visit must be answered 200. The
// server commits all visits waiting together, so on disk one flush serves many connections, while
// one connection waits for a flush per visit. The run in memory (/dev/shm) shows what the server
// itself takes. flush_ms is the median fdatasync of a 4 KiB overwrite in the same directory just
// before the run: one connection can do at most 1000 / flush_ms visits a second.
// BM_IngestBesideLongReads runs 32 connections for a while on a quiet store, then again while a
// year's `export_json` and a year's `dashboard_data` run in a loop through the real commands and a
// recorder writes a row every second under the session lock: the writers must not wait for the
// reads.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/dispatcher.h"
#include "commands/export_commands.h"
#include "commands/local_data_commands.h"
#include "server/loopback_server.h"
#include "util/unique_fd.h"
#include "year_of_activity.h"

namespace {

constexpr int kVisitsPerRound = 3200;

// A port that was free a moment ago.
std::uint16_t free_port() {
  util::UniqueFd fd(::socket(AF_INET, SOCK_STREAM, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof(address));
  socklen_t length = sizeof(address);
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// A directory under `parent`, removed with everything in it.
class ScratchDir {
 public:
  explicit ScratchDir(const std::filesystem::path& parent) {
    std::string pattern = (parent / "orvalune-ingest-XXXXXX").string();
    if (::mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Median milliseconds of one fdatasync after a 4 KiB overwrite of a file in `dir`.
double flush_ms(const std::filesystem::path& dir) {
  const auto path = dir / "flush-probe";
  util::UniqueFd fd(::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600));
  std::array<char, 4096> block{};
  std::vector<double> times;
  for (int i = 0; i < 41 && fd.valid(); ++i) {
    if (::pwrite(fd.get(), block.data(), block.size(), 0) != static_cast<ssize_t>(block.size())) break;
    const auto start = std::chrono::steady_clock::now();
    ::fdatasync(fd.get());
    if (i > 0)
      times.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::filesystem::remove(path);
  if (times.empty()) return 0;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

struct PersonalServer {
  ScratchDir dir;
  std::shared_ptr<auth::AuthState> auth =
      auth::AuthState::load(dir.path() / "session.json", true, "https://api.example.test");
  std::shared_ptr<storage::CaptureStore> store = std::make_shared<storage::CaptureStore>(dir.path(), auth);
  std::shared_ptr<trackers::TrackerControl> control = std::make_shared<trackers::TrackerControl>();
  server::BrowserLink link;

  explicit PersonalServer(const std::filesystem::path& parent) : dir(parent) {
    control->paused = false;
    link = server::LoopbackServer::launch({.capture_store = store,
                                           .tracker_control = control,
                                           .installation_id = "bench",
                                           .environment = "local",
                                           .ports = {free_port()}});
  }
};

// Posts `count` visits over one keep-alive connection; answers how many were written (200).
int post_visits(const server::BrowserLink& link, int client, int count) {
  httplib::Client http("127.0.0.1", *link.port);
  http.set_keep_alive(true);
  http.set_tcp_nodelay(true);
  http.set_read_timeout(10, 0);
  const httplib::Headers headers{{"x-korvane-token", link.token}};
  const auto ts =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count() +
      10;
  int written = 0;
  for (int i = 0; i < count; ++i) {
    const std::string body = R"({"url":"https://site.example/page/)" + std::to_string(client) + "/" +
                             std::to_string(i) + R"(?q=1","page_title":"Page )" + std::to_string(i) +
                             R"(","ts":)" + std::to_string(ts) + R"(,"browser":"Chrome","duration_s":5})";
    auto reply = http.Post("/ingest", headers, body, "application/json");
    if (reply && reply->status == 200) ++written;
  }
  return written;
}

void ingest_visits(benchmark::State& state, const std::filesystem::path& parent) {
  const int clients = static_cast<int>(state.range(0));
  PersonalServer server(parent);
  if (!server.link.port) return state.SkipWithError("no port");
  state.counters["flush_ms"] = flush_ms(server.dir.path());
  std::int64_t written = 0;
  std::chrono::duration<double> elapsed{0};
  for (auto _ : state) {
    std::atomic<int> round_written{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back(
          [&, c] { round_written += post_visits(server.link, c, kVisitsPerRound / clients); });
    for (auto& thread : threads) thread.join();
    elapsed += std::chrono::steady_clock::now() - start;
    written += round_written;
    if (round_written != kVisitsPerRound / clients * clients)
      return state.SkipWithError("a visit was not written");
  }
  state.counters["visits_per_s"] = static_cast<double>(written) / elapsed.count();
  state.SetItemsProcessed(written);
}

// Posts visits over one keep-alive connection until `deadline`; each answer's milliseconds go to
// `latencies_ms`. Answers how many were written (200), or -1 after any other answer.
int post_until(const server::BrowserLink& link, int client, std::chrono::steady_clock::time_point deadline,
               std::vector<double>& latencies_ms) {
  httplib::Client http("127.0.0.1", *link.port);
  http.set_keep_alive(true);
  http.set_tcp_nodelay(true);
  http.set_read_timeout(10, 0);
  const httplib::Headers headers{{"x-korvane-token", link.token}};
  int written = 0;
  for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
    const std::string body = R"({"url":"https://site.example/long/)" + std::to_string(client) + "/" +
                             std::to_string(i) + R"(","ts":)" + std::to_string(std::time(nullptr) + 10) +
                             R"(,"browser":"Chrome","duration_s":5})";
    const auto start = std::chrono::steady_clock::now();
    auto reply = http.Post("/ingest", headers, body, "application/json");
    latencies_ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!reply || reply->status != 200) return -1;
    ++written;
  }
  return written;
}

struct IngestFigures {
  double per_s = 0;
  double p99_ms = 0;
  bool failed = false;
};

IngestFigures ingest_for(const server::BrowserLink& link, int clients, std::chrono::seconds duration) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::atomic<std::int64_t> written{0};
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c)
    threads.emplace_back([&, c] {
      int n = post_until(link, c, start + duration, latencies[static_cast<std::size_t>(c)]);
      if (n < 0) failed = true;
      written += std::max(n, 0);
    });
  for (auto& thread : threads) thread.join();
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::vector<double> all;
  for (const auto& list : latencies) all.insert(all.end(), list.begin(), list.end());
  IngestFigures figures{.per_s = static_cast<double>(written) / elapsed.count(), .failed = failed};
  if (!all.empty()) {
    auto p99 = all.begin() + static_cast<std::ptrdiff_t>(all.size() * 99 / 100);
    std::nth_element(all.begin(), p99, all.end());
    figures.p99_ms = *p99;
  }
  return figures;
}

// A year of activity and 200,000 visits in the personal store of `server`.
void write_year_store(PersonalServer& server) {
  auto capture = server.store->try_current();
  if (!capture || !*capture) bench::die("no personal store");
  const auto path = (*capture)->directory() / "data.db";
  bench::write_year_of_activity(path);
  auto connection = storage::Connection::open(path, SQLITE_OPEN_READWRITE);
  if (!connection ||
      !connection->exec("INSERT INTO browser_visit (ts, url, page_title, browser, duration_s, client_uuid, "
                        "synced, updated_at) WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n "
                        "WHERE i < 199999) SELECT 1735689600 + i * 150, 'https://site.example/year/' || i, "
                        "'Page ' || i, 'Chrome', 30, lower(hex(randomblob(16))), 1, 0 FROM n"))
    bench::die("cannot write the year's visits");
}

// The long reads through the real commands and their dispatcher, and a recorder writing through
// the session lock as the recorders do, each on a thread of its own until destroyed.
class LongReads {
 public:
  LongReads(PersonalServer& server, std::filesystem::path export_dir) : server_(server) {
    std::filesystem::create_directories(export_dir);
    state_.app_data_dir = server.dir.path();
    state_.auth = server.auth;
    state_.captures = server.store;
    state_.control = server.control;
    state_.pool = &pool_;
    commands::register_export_commands(dispatcher_, state_);
    commands::register_local_data_commands(dispatcher_, state_);
    const nlohmann::ordered_json year{
        {"dir", export_dir.string()}, {"fromTs", bench::kYearStart}, {"toTs", bench::kYearEnd}};
    threads_.emplace_back([this, year](std::stop_token stop) {
      while (!stop.stop_requested())
        if (call("export_json", year)) ++exports;
    });
    threads_.emplace_back([this, year](std::stop_token stop) {
      while (!stop.stop_requested())
        if (call("dashboard_data", year)) ++dashboards;
    });
    threads_.emplace_back([this](std::stop_token stop) { record_every_second(stop); });
  }

  std::atomic<int> exports{0}, dashboards{0}, recorded{0};
  std::atomic<double> slowest_record_ms{0};

 private:
  bool call(const std::string& name, const nlohmann::ordered_json& args) {
    std::promise<bool> answered;
    // The dashboard's text is taken as it is, as the transports take it.
    commands::CommandCall call{name, args, [&answered](commands::Answer a) { answered.set_value(a.ok()); },
                               [&answered](commands::EncodedAnswer a) { answered.set_value(a.ok()); }};
    dispatcher_.dispatch(call);
    return answered.get_future().get();
  }

  void record_every_second(std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any tick;
    for (std::int64_t second = 0;; ++second) {
      std::unique_lock lock(mutex);
      if (tick.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; })) return;
      if (stop.stop_requested()) return;
      const auto start = std::chrono::steady_clock::now();
      auto capture = server_.store->try_current();
      if (!capture || !*capture) continue;
      auto written = server_.auth->when_current((*capture)->epoch, [&] {
        return (*capture)->db->insert_activity_sample(
            {.ts = bench::kYearEnd + second, .app_name = "Editor", .duration_s = 1});
      });
      if (!written || !*written) continue;
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      ++recorded;
      if (ms > slowest_record_ms) slowest_record_ms = ms;
    }
  }

  PersonalServer& server_;
  util::WorkerPool pool_{2};
  commands::Dispatcher dispatcher_{pool_};
  commands::AppState state_;
  std::vector<std::jthread> threads_;  // stopped and joined first on destruction
};

double load_average() {
  double load = 0;
  std::ifstream("/proc/loadavg") >> load;
  return load;
}

void BM_IngestBesideLongReads(benchmark::State& state) {
  constexpr auto kPhase = std::chrono::seconds(10);
  PersonalServer server(std::filesystem::temp_directory_path());
  if (!server.link.port) return state.SkipWithError("no port");
  write_year_store(server);
  for (auto _ : state) {
    const auto quiet = ingest_for(server.link, 32, kPhase);
    IngestFigures loaded;
    {
      LongReads reads(server, server.dir.path() / "export");
      std::this_thread::sleep_for(std::chrono::seconds(1));  // both reads under way
      loaded = ingest_for(server.link, 32, kPhase);
      state.counters["exports"] = reads.exports.load();
      state.counters["dashboards"] = reads.dashboards.load();
      state.counters["recorded"] = reads.recorded.load();
      state.counters["record_max_ms"] = reads.slowest_record_ms.load();
    }
    if (quiet.failed || loaded.failed) return state.SkipWithError("a visit was not written");
    state.counters["quiet_per_s"] = quiet.per_s;
    state.counters["loaded_per_s"] = loaded.per_s;
    state.counters["kept_pct"] = 100 * loaded.per_s / quiet.per_s;
    state.counters["quiet_p99_ms"] = quiet.p99_ms;
    state.counters["loaded_p99_ms"] = loaded.p99_ms;
    state.counters["load"] = load_average();
  }
}

void BM_IngestVisitsOnDisk(benchmark::State& state) {
  ingest_visits(state, std::filesystem::temp_directory_path());
}
void BM_IngestVisitsInMemory(benchmark::State& state) {
  if (!std::filesystem::is_directory("/dev/shm")) return state.SkipWithError("no /dev/shm");
  ingest_visits(state, "/dev/shm");
}
BENCHMARK(BM_IngestVisitsOnDisk)
    ->ArgName("connections")
    ->Arg(1)
    ->Arg(32)
    ->Arg(64)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IngestVisitsInMemory)
    ->ArgName("connections")
    ->Arg(1)
    ->Arg(32)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IngestBesideLongReads)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
