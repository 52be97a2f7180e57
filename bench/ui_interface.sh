#!/usr/bin/env bash
# The interface's benchmarks: first-screen JS+CSS size and the task clock's tick (Chromium, headless), then first paint and
# idle CPU of the real window under xvfb-run, the first paint of a window shown again after it let its page go
# (its own Xvfb), the admin screens and the dashboard's poll in the page (Chromium). Each runs even after one failed;
# the script fails at the end, naming them. Usage: bench/ui_interface.sh <build dir>
set -uo pipefail
build=$(realpath "$1")
cd "$(dirname "$0")/.."
export ORV_BUILD_DIR=$build
xvfb=(xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset")
failed=()
run() {
  "$@" || failed+=("${*: -1} (exit status $?)")
}
run node bench/ui/first_screen_size.mjs
run node bench/ui/timer_tick.mjs
run "${xvfb[@]}" node bench/ui/first_paint.mjs
run "${xvfb[@]}" node bench/ui/idle_cpu.mjs
run scripts/with-xvfb node bench/ui/reshow_paint.mjs
run node bench/ui/admin_screens.mjs
run node bench/ui/dashboard_poll_page.mjs
if ((${#failed[@]})); then
  printf 'interface benchmark failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
