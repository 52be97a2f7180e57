#!/usr/bin/env bash
# The recorders' CPU cost on KWin and on sway (headless), while a new window comes to the front
# every 3 s and keys are typed: the real activity and keystroke threads for 30 s on each. Says so
# (with the load) when either is above 0.5 % of one core.
set -euo pipefail
build=$1
seconds=${RECORDER_CPU_SECONDS:-30}
budget=${RECORDER_CPU_BUDGET:-0.5}
session='"$0" --drive-seconds="$1" & driver=$!; "$0" --recorders-seconds="$1" --budget-percent="$2"; status=$?; wait "$driver"; exit "$status"'
for desktop in kwin sway; do
  "scripts/with-$desktop" bash -c "$session" "$build/wayland_recorder_bench" "$seconds" "$budget"
done
