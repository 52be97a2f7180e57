// The X11 probes' cost. Without options: Google Benchmark timings of single probe calls.
// With --loop-seconds=N: the recorders' probe rhythm (front window and idle time every second,
// key counter every 15 s) for N seconds, printing the process's CPU use. With --recorders-seconds=N:
// the real activity and keystroke threads writing to a real store in a temporary profile, for N
// seconds. With --budget-percent=P either says when the CPU use is above P % of one core.
// Needs an X display; without one it runs itself again under xvfb-run.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/active_window.h"
#include "platform/x11/x11_probes.h"
#include "recorder_run.h"

// Xlib defines Status as a macro: X headers come after ours.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The window the user works in, made active as a window manager would.
class WorkWindow {
 public:
  WorkWindow() : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    const Window root = DefaultRootWindow(display_);
    const Window window = XCreateSimpleWindow(display_, root, 0, 0, 800, 600, 0, 0, 0xFFFFFF);
    std::string name = "editor";
    std::string app_class = "Editor";
    XClassHint hint{name.data(), app_class.data()};
    XSetClassHint(display_, window, &hint);
    const std::string title = "report.txt \xE2\x80\x94 Editor";
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_NAME", False),
                    XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    const unsigned long pid = static_cast<unsigned long>(::getpid());
    XChangeProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XChangeProperty(display_, root, XInternAtom(display_, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
    XChangeProperty(display_, root, XInternAtom(display_, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&window), 1);
    XMapWindow(display_, window);
    XSync(display_, False);
  }
  ~WorkWindow() {
    if (display_) XCloseDisplay(display_);
  }
  WorkWindow(const WorkWindow&) = delete;
  WorkWindow& operator=(const WorkWindow&) = delete;

 private:
  Display* display_;
};

platform::X11Probes& probes() {
  static platform::X11Probes instance;
  return instance;
}

void BM_FrontWindow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(platform::active_window(probes()));
}
BENCHMARK(BM_FrontWindow);

void BM_IdleSeconds(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(probes().idle_seconds());
}
BENCHMARK(BM_IdleSeconds);

void BM_KeyDownCount(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(probes().key_down_count());
}
BENCHMARK(BM_KeyDownCount);

void BM_WindowList(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(probes().windows());
}
BENCHMARK(BM_WindowList);

void BM_CaptureDisplay(benchmark::State& state) {
  const auto displays = probes().displays();
  if (!displays.ok() || displays->empty()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(probes().capture_display(displays->front()));
}
BENCHMARK(BM_CaptureDisplay)->Unit(benchmark::kMillisecond);

int run_loop(int seconds, double budget_percent) {
  platform::X11Probes& x11 = probes();
  const std::uint32_t keys_at_start = x11.key_down_count();
  const auto start = std::chrono::steady_clock::now();
  const double cpu_at_start = bench::cpu_seconds();
  int front_windows = 0;
  for (int tick = 1; tick <= seconds; ++tick) {
    std::this_thread::sleep_until(start + std::chrono::seconds(tick));
    if (x11.idle_seconds() && platform::active_window(x11)) ++front_windows;
    if (tick % 15 == 0) benchmark::DoNotOptimize(x11.key_down_count());
  }
  const double cpu = bench::cpu_seconds() - cpu_at_start;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double percent = 100.0 * cpu / wall;
  std::printf(
      "probe loop: %d s, %d front-window answers, %u key presses counted, CPU %.3f s = %.3f %% of one core\n",
      seconds, front_windows, x11.key_down_count() - keys_at_start, cpu, percent);
  return bench::check_budget("probe loop", percent, budget_percent);
}

// Runs this program again under xvfb-run when there is no display.
void ensure_display(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  if ((display && *display) || std::getenv("ORV_BENCH_UNDER_XVFB")) return;
  ::setenv("ORV_BENCH_UNDER_XVFB", "1", 1);
  std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>("-screen 0 1280x800x24 -nolisten tcp -noreset")};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  ::execvp("xvfb-run", args.data());
  std::perror("xvfb-run");
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  ensure_display(argc, argv);
  WorkWindow work_window;
  int loop_seconds = 0;
  int recorder_seconds = 0;
  double budget_percent = 0;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--loop-seconds=")) {
      loop_seconds = std::atoi(argv[i] + 15);
    } else if (arg.starts_with("--recorders-seconds=")) {
      recorder_seconds = std::atoi(argv[i] + 20);
    } else if (arg.starts_with("--budget-percent=")) {
      budget_percent = std::atof(argv[i] + 17);
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (loop_seconds > 0) return run_loop(loop_seconds, budget_percent);
  if (recorder_seconds > 0) {
    std::shared_ptr<platform::Probes> x11(&probes(), [](platform::Probes*) {});
    return bench::run_recorders(x11, recorder_seconds, budget_percent);
  }
  int rest_count = static_cast<int>(rest.size());
  benchmark::Initialize(&rest_count, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
