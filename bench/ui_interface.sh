#!/usr/bin/env bash
# The interface's benchmarks: first-screen JS+CSS size and the task clock's tick (Chromium, headless), then first paint and
# idle CPU of the real window under xvfb-run, the first paint of a window shown again after it let its page go
# (its own Xvfb), the admin screens and the dashboard's poll in the page (Chromium). Usage: bench/ui_interface.sh <build dir>
set -euo pipefail
build=$(realpath "$1")
cd "$(dirname "$0")/.."
export ORV_BUILD_DIR=$build
node bench/ui/first_screen_size.mjs
node bench/ui/timer_tick.mjs
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" node bench/ui/first_paint.mjs
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" node bench/ui/idle_cpu.mjs
scripts/with-xvfb node bench/ui/reshow_paint.mjs
node bench/ui/admin_screens.mjs
node bench/ui/dashboard_poll_page.mjs
