// Accepted extension visits per second on "/ingest": keep-alive clients on 127.0.0.1 (1, 32, and a
// burst of 64 connecting at once) post distinct visits into a real capture store (personal mode,
// recording on, synchronous FULL), a bounded number each; every visit must be answered 200. The
// server commits all visits waiting together, so on disk one flush serves many connections, while
// one connection waits for a flush per visit. The run in memory (/dev/shm) shows what the server
// itself takes. flush_ms is the median fdatasync of a 4 KiB overwrite in the same directory just
// before the run: one connection can do at most 1000 / flush_ms visits a second.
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
#include <string>
#include <thread>
#include <vector>

#include "server/loopback_server.h"
#include "util/unique_fd.h"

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

}  // namespace

BENCHMARK_MAIN();
