// Resident memory of `--ipc-stdio` while the dashboard is polled every 3 s, as its screen does,
// with the recorders running on an X display (a front window and typing): start, end and most.
// DASHBOARD_POLL_SECONDS sets the length (60 by default; the README's figure is from 600).
// Runs itself under xvfb-run when there is no display.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include "proc_memory.h"
#include "settings/settings_file.h"
#include "support/ipc_process.h"
#include "support/temp_dir.h"
#include "util/clock.h"
#include "xvfb_reexec.h"

// Last: Xlib defines macros (Status, None) that clash with names above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A mapped window of ours, announced as the active one, so that the activity recorder has a front
// window to record.
Window front_window(Display* display) {
  Window root = DefaultRootWindow(display);
  Window window = XCreateSimpleWindow(display, root, 0, 0, 400, 300, 0, 0, 0);
  XStoreName(display, window, "Poll bench - notes.txt");
  XClassHint hint{const_cast<char*>("editor"), const_cast<char*>("Editor")};
  XSetClassHint(display, window, &hint);
  long pid = getpid();
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
  XMapWindow(display, window);
  long active = static_cast<long>(window);
  XChangeProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&active), 1);
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XFlush(display);
  return window;
}

int poll_seconds() {
  const char* given = std::getenv("DASHBOARD_POLL_SECONDS");
  return given ? std::max(3, std::atoi(given)) : 60;
}

void BM_DashboardPolledEvery3s(benchmark::State& state) {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return state.SkipWithError("no X display");
  front_window(display.get());
  support::TempDir dir;
  settings::Settings s;
  s.local_only = true;
  s.launch_on_login = false;
  auto data = dir.path() / "data" / "com.halvoric.vemtotracking";
  std::filesystem::create_directories(data);
  if (!settings::save(data / "settings.json", s)) return state.SkipWithError("cannot write the settings");

  for (auto _ : state) {
    support::IpcProcess app({.root = dir.path()});
    if (!app.wait_event("ipc-ready")) return state.SkipWithError("no ipc-ready");
    // A typist at the keyboard the whole time, for the keystroke recorder.
    std::atomic<bool> typing = true;
    std::jthread typist([&typing] {
      while (typing) std::system("xdotool type --delay 150 'poll bench ' 2>/dev/null");
    });
    auto poll = [&app] {
      std::int64_t now = util::now_unix();
      auto answer = app.call("dashboard_data", {{"fromTs", now - now % 86'400}, {"toTs", now + 60}});
      return answer.value("ok", false);
    };
    if (!poll()) return state.SkipWithError("the dashboard failed");
    double start = bench::resident_mib(app.pid()), most = start, end = start;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(poll_seconds());
    int polls = 1;
    while (std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(3s);
      if (!poll()) return state.SkipWithError("the dashboard failed");
      ++polls;
      end = bench::resident_mib(app.pid());
      most = std::max(most, end);
    }
    typing = false;
    state.counters["start_RSS_MiB"] = start;
    state.counters["end_RSS_MiB"] = end;
    state.counters["max_RSS_MiB"] = most;
    state.counters["growth_MiB"] = end - start;
    state.counters["polls"] = polls;
    state.counters["timeline_rows"] = static_cast<double>(
        app.call("dashboard_data", {{"fromTs", 0}, {"toTs", util::now_unix() + 60}})["value"]["timeline"]
            .size());
  }
}
BENCHMARK(BM_DashboardPolledEvery3s)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  bench::ensure_display(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
