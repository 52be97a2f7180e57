#!/bin/sh
# scripts/with-xvfb gives the command a session bus of its own and a display it holds the lock
# of, and fails a run that leaves a process behind, ending that process.
set -eu
with_xvfb="$(dirname "$0")/../../scripts/with-xvfb"
out=$(mktemp)
said=$(mktemp)
trap 'rm -f "$out" "$said"' EXIT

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

# The id apart from what the run says: the session bus may say something first.
status=0
"$with_xvfb" sh -c 'sleep 300 & echo "$!"' >"$out" 2>"$said" || status=$?
left=$(cat "$out")
if [ "$status" -eq 0 ] || ! grep -q "outlived the command" "$said" || ! [ "$left" -gt 0 ] 2>/dev/null; then
  echo "a run that left a process behind passed, or did not tell its id:" >&2
  cat "$out" "$said" >&2
  exit 1
fi
# Ended: gone, or dead and not yet collected by its new parent (init), which a loaded machine may
# take a while to do; a killed process may also take a moment to be scheduled and die.
runs() {
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1) || return 1
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}
tries=0
while runs "$left"; do
  if [ "$tries" -ge 50 ]; then
    echo "the process left behind ($left) still runs" >&2
    exit 1
  fi
  sleep 0.1
  tries=$((tries + 1))
done
echo "with-xvfb: ok"
