#!/usr/bin/env bash
# The recorders' CPU cost while a user types in one window: the real activity thread (idle time and
# front window every second) and keystroke thread (every 15 s) on the X11 probes under Xvfb, writing
# to a real store in a temporary profile, for 60 s. Says so, with the load, when it is above 0.5 % of one core.
set -euo pipefail
build=$1
seconds=${RECORDER_CPU_SECONDS:-60}
budget=${RECORDER_CPU_BUDGET:-0.5}
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp -noreset" bash -c '
  set -u
  "$0" --recorders-seconds="$1" --budget-percent="$2" &
  loop=$!
  # Typing at about 16 key presses a second, a fast typist, while the loop runs.
  while kill -0 "$loop" 2>/dev/null; do
    xdotool type --delay 120 "the quick brown fox " 2>/dev/null || true
  done
  wait "$loop"
' "$build/probe_bench" "$seconds" "$budget"
