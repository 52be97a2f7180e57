#!/bin/sh
# scripts/with-xvfb gives the command a session bus of its own and a display it holds the lock
# of, and fails a run that leaves a process behind, ending that process.
set -eu
with_xvfb="$(dirname "$0")/../../scripts/with-xvfb"
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$with_xvfb" sh -c 'case "$DBUS_SESSION_BUS_ADDRESS" in unix:*) ;; *) exit 1 ;; esac; [ -n "$DISPLAY" ]'

# The display's lock file is held for the run, by the run, and removed after it.
"$with_xvfb" sh -c 'kill -0 "$(cat "/tmp/.X${DISPLAY#:}-lock")" && echo "${DISPLAY#:}"' >"$out"
if [ -e "/tmp/.X$(cat "$out")-lock" ]; then
  echo "the lock of display :$(cat "$out") outlived the run" >&2
  exit 1
fi

# The server outlives its last client without a reset: a reset would refuse the connections made
# meanwhile, and it drops what the root window holds, which is what is looked at here.
"$with_xvfb" sh -c 'xprop -root -f ORV_MARK 8s -set ORV_MARK kept && xprop -root ORV_MARK' >"$out"
if ! grep -q '"kept"' "$out"; then
  echo "the X server reset when its last client left:" >&2
  cat "$out" >&2
  exit 1
fi

status=0
"$with_xvfb" sh -c 'sleep 300 & echo "$!"' >"$out" 2>&1 || status=$?
left=$(head -n 1 "$out")
if [ "$status" -eq 0 ] || ! grep -q "outlived the command" "$out"; then
  echo "a run that left a process behind passed:" >&2
  cat "$out" >&2
  exit 1
fi
if kill -0 "$left" 2>/dev/null; then
  echo "the process left behind ($left) still runs" >&2
  exit 1
fi
echo "with-xvfb: ok"
