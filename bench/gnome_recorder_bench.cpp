// The recorders' CPU cost on a GNOME Wayland session: the real activity and keystroke threads on
// the probes the application would choose (our shell extension, Mutter's idle watches), writing to a
// real store in a temporary profile. bench/gnome_recorder_cpu.sh runs it in a headless GNOME Shell
// while windows change and keys are typed. Options: --install-extension (install our extension's
// files, as the application does at start, and end), --recorders-seconds=N, --budget-percent=P (say so
// above P % of one core). Without a GNOME session it says so and fails: it has nothing to measure.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/backend_choice.h"
#include "platform/make_probes.h"
#include "recorder_run.h"

int main(int argc, char** argv) {
  const auto choice = platform::choose_backend(platform::SessionEnvironment::from_process(), nullptr);
  if (choice.backend != platform::Backend::gnome) {
    std::printf(
        "gnome_recorder_bench: no GNOME Wayland session here; bench/gnome_recorder_cpu.sh starts one\n");
    return 1;
  }
  int seconds = 0;
  double budget_percent = 0;
  bool install_only = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--install-extension") install_only = true;
    if (arg.starts_with("--recorders-seconds=")) seconds = std::atoi(argv[i] + 20);
    if (arg.starts_with("--budget-percent=")) budget_percent = std::atof(argv[i] + 17);
  }
  std::shared_ptr<platform::Probes> probes = platform::make_probes();
  if (install_only || seconds <= 0) return 0;
  return bench::run_recorders(probes, seconds, budget_percent);
}
