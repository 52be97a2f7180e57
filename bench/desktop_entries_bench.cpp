// What naming a window by its desktop entry costs with 20,000 entries installed: the caller's
// look-up (the recorder's share), the first reading of the folder, a change seen and one entry
// rewritten again and again (the reading thread's share).
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "platform/desktop_entries/desktop_entries.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEntries = 20000;

std::string entry_text(int i, const std::string& name) {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nName[de]=" + name + " (de)\nExec=app" +
         std::to_string(i) + " %u\nIcon=app\nStartupWMClass=Class" + std::to_string(i) +
         "\nCategories=Utility;\n";
}

const support::TempDir& folder_of_entries() {
  static const support::TempDir dir;
  static const bool written = [] {
    fs::create_directories(dir.path() / "applications");
    for (int i = 0; i < kEntries; ++i)
      std::ofstream(dir.path() / "applications" / ("org.example.App" + std::to_string(i) + ".desktop"))
          << entry_text(i, "App " + std::to_string(i));
    return true;
  }();
  (void)written;
  return dir;
}

platform::DesktopEntriesOptions options() {
  return {.data_dirs = {folder_of_entries().path()}, .languages = {"de"}};
}

// Waits until `entries` names the window of class `wm_class` `name`.
bool wait_for(platform::DesktopEntries& entries, const std::string& wm_class, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    auto entry = entries.find(wm_class, "").entry;
    if (entry && entry->name == name) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

// A window name seen for the first time: the answer is not cached yet.
void BM_FindNewWindowName(benchmark::State& state) {
  platform::DesktopEntries entries(options());
  if (!wait_for(entries, "Class0", "App 0")) return state.SkipWithError("the folder was never read");
  int i = 0;
  for (auto _ : state) {
    const int n = i++ % kEntries;
    benchmark::DoNotOptimize(
        entries.find("org.example.App" + std::to_string(n), "instance" + std::to_string(i)));
  }
}
BENCHMARK(BM_FindNewWindowName);

// The answer cached: what each tick of the recorder costs while a window stays in front.
void BM_FindSameWindowAgain(benchmark::State& state) {
  platform::DesktopEntries entries(options());
  if (!wait_for(entries, "Class0", "App 0")) return state.SkipWithError("the folder was never read");
  for (auto _ : state) benchmark::DoNotOptimize(entries.find("Class7", "class7"));
}
BENCHMARK(BM_FindSameWindowAgain);

// From the start to the whole folder read, on the reading thread.
void BM_FirstReading(benchmark::State& state) {
  for (auto _ : state) {
    platform::DesktopEntries entries(options());
    if (!wait_for(entries, "Class" + std::to_string(kEntries - 1), "App " + std::to_string(kEntries - 1)))
      return state.SkipWithError("the folder was never read");
  }
  state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_FirstReading)->Unit(benchmark::kMillisecond)->UseRealTime();

double cpu_ms(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The CPU of the process but the calling thread: the reading thread's, the look-ups being ours.
class OtherThreadsCpu {
 public:
  OtherThreadsCpu() : process_(cpu_ms(CLOCK_PROCESS_CPUTIME_ID)), own_(cpu_ms(CLOCK_THREAD_CPUTIME_ID)) {}
  double ms() const {
    return cpu_ms(CLOCK_PROCESS_CPUTIME_ID) - process_ - (cpu_ms(CLOCK_THREAD_CPUTIME_ID) - own_);
  }

 private:
  const double process_;
  const double own_;
};

// One entry edited in place, until a look-up sees it; "reading_cpu_ms": the reading thread's CPU
// for it.
void BM_EditSeen(benchmark::State& state) {
  platform::DesktopEntries entries(options());
  if (!wait_for(entries, "Class0", "App 0")) return state.SkipWithError("the folder was never read");
  const fs::path file = folder_of_entries().path() / "applications" / "org.example.App5.desktop";
  int edits = 0;
  double reading_cpu_ms = 0;
  for (auto _ : state) {
    const std::string name = "Edited " + std::to_string(++edits);
    const OtherThreadsCpu cpu;
    std::ofstream(file) << entry_text(5, name);
    if (!wait_for(entries, "Class5", name)) return state.SkipWithError("the edit was never seen");
    reading_cpu_ms += cpu.ms();
  }
  state.counters["reading_cpu_ms"] = reading_cpu_ms / static_cast<double>(edits);
  std::ofstream(file) << entry_text(5, "App 5");
}
BENCHMARK(BM_EditSeen)->Unit(benchmark::kMillisecond)->UseRealTime();

// One entry rewritten every 10 ms for 5 s, each time with a new name, beside the 20,000 others;
// "reading_cpu_percent": the reading thread's CPU over that time, in % of one core.
void BM_OneEntryRewrittenEvery10ms(benchmark::State& state) {
  platform::DesktopEntries entries(options());
  if (!wait_for(entries, "Class0", "App 0")) return state.SkipWithError("the folder was never read");
  const fs::path file = folder_of_entries().path() / "applications" / "org.example.App9.desktop";
  constexpr auto kFor = std::chrono::seconds(5);
  double percent = 0;
  int rewrites = 0;
  for (auto _ : state) {
    const OtherThreadsCpu cpu;
    const auto start = std::chrono::steady_clock::now();
    for (auto next = start; next < start + kFor; next += std::chrono::milliseconds(10)) {
      std::this_thread::sleep_until(next);
      std::ofstream(file) << entry_text(9, "Rewritten " + std::to_string(++rewrites));
    }
    const std::string last = "Rewritten " + std::to_string(rewrites);
    if (!wait_for(entries, "Class9", last)) return state.SkipWithError("the last rewrite was never seen");
    const double wall_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    percent += 100 * cpu.ms() / wall_ms;
  }
  state.counters["reading_cpu_percent"] = percent / static_cast<double>(state.iterations());
  std::ofstream(file) << entry_text(9, "App 9");
}
BENCHMARK(BM_OneEntryRewrittenEvery10ms)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
