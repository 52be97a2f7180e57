// What naming a window by its desktop entry costs with 20,000 entries installed: the caller's
// look-up (the recorder's share), the first reading of the folder and a change seen (the reading
// thread's share).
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
    auto entry = entries.find(wm_class, "");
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

double process_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// One entry edited in place, until a look-up sees it; "reading_cpu_ms": the process's CPU for
// it less the waiting thread's own, i.e. the reading thread's share.
void BM_EditSeen(benchmark::State& state) {
  platform::DesktopEntries entries(options());
  if (!wait_for(entries, "Class0", "App 0")) return state.SkipWithError("the folder was never read");
  const fs::path file = folder_of_entries().path() / "applications" / "org.example.App5.desktop";
  int edits = 0;
  double reading_cpu_ms = 0;
  for (auto _ : state) {
    const std::string name = "Edited " + std::to_string(++edits);
    const double before = process_cpu_ms();
    timespec own_before{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own_before);
    std::ofstream(file) << entry_text(5, name);
    if (!wait_for(entries, "Class5", name)) return state.SkipWithError("the edit was never seen");
    timespec own_after{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &own_after);
    const double own_ms = static_cast<double>(own_after.tv_sec - own_before.tv_sec) * 1e3 +
                          static_cast<double>(own_after.tv_nsec - own_before.tv_nsec) / 1e6;
    reading_cpu_ms += process_cpu_ms() - before - own_ms;
  }
  state.counters["reading_cpu_ms"] = reading_cpu_ms / static_cast<double>(edits);
  std::ofstream(file) << entry_text(5, "App 5");
}
BENCHMARK(BM_EditSeen)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
