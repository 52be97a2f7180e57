#!/usr/bin/env bash
# The recorders' CPU cost on GNOME (Wayland) while the front window changes every 3 s and two keys a
# second are typed through Mutter's remote desktop, in a headless GNOME Shell with our extension turned on as a
# person does it (installed by the application, enabled, a new login). Says so, with the load, above 0.5 % of one core.
set -euo pipefail
build=$1
seconds=${RECORDER_CPU_SECONDS:-60}
budget=${RECORDER_CPU_BUDGET:-0.5}
root=$(cd "$(dirname "$0")/.." && pwd)
unshare -n sh -c 'ip link set lo up && exec "$@"' sh "$root/scripts/with-gnome-shell" bash -c '
  set -eu
  build=$1 seconds=$2 budget=$3
  "$build/gnome_recorder_bench" --install-extension
  gsettings set org.gnome.shell enabled-extensions "[\"vemtotracking@halvoric.com\"]"
  $ORV_GNOME_RESTART
  . "$ORV_GNOME_STATE/xwayland.env"
  export DISPLAY XAUTHORITY
  "$build/gnome_remote_keys" &
  keys=$!
  "$build/gnome_recorder_bench" --recorders-seconds="$seconds" --budget-percent="$budget" &
  bench=$!
  # A new window every 3 s takes the focus, alternately native and on XWayland; the older one goes.
  # The windows read a pipe held open here, so none of them sees its input end.
  mkfifo "$ORV_GNOME_STATE/windows"
  exec 4<>"$ORV_GNOME_STATE/windows"
  previous=
  turn=0
  while kill -0 "$bench" 2>/dev/null; do
    backend=wayland
    [ $((turn % 2)) -eq 1 ] && backend=x11
    GDK_BACKEND=$backend "$build/gnome_test_window" "org.orvalune.Bench$turn" "window $turn" \
      <"$ORV_GNOME_STATE/windows" >/dev/null 2>&1 &
    window=$!
    [ -z "$previous" ] || kill "$previous" 2>/dev/null || true
    previous=$window
    turn=$((turn + 1))
    sleep 3
  done
  [ -z "$previous" ] || kill "$previous" 2>/dev/null || true
  kill "$keys"
  wait "$bench"
' gnome-bench "$build" "$seconds" "$budget"
