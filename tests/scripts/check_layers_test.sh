#!/bin/sh
# scripts/check-layers holds the transport below error reporting and the updater above sync:
# downward includes pass, an upward one or an unlisted folder fails and is named.
set -eu
check="$(dirname "$0")/../../scripts/check-layers"
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT

plant() {  # plant FILE INCLUDE
  mkdir -p "$src/$(dirname "$1")"
  printf '#include "%s"\n' "$2" >"$src/$1"
}
expect_failure() {  # expect_failure TEXT
  if out=$("$check" "$src" 2>&1); then
    echo "check-layers passed a tree it should refuse:" >&2
    echo "$out" >&2
    exit 1
  fi
  case "$out" in *"$1"*) ;; *) echo "check-layers did not name \"$1\": $out" >&2; exit 1 ;; esac
}

plant util/result.h "util/clock.h"
plant net/http_client.cpp "util/result.h"
plant obs/http_transport.cpp "net/http_client.h"
plant sync/backend_client.cpp "net/http_client.h"
plant update/https_fetch.cpp "net/http_client.h"
plant commands/updater_operations.h "update/updater.h"
"$check" "$src" >/dev/null

plant net/logging.cpp "obs/log.h"
expect_failure 'src/net/logging.cpp: includes "obs/log.h" (net must not depend on obs)'
rm "$src/net/logging.cpp"

plant update/sync_use.cpp "analytics/send.h"
expect_failure 'update must not depend on analytics'
rm "$src/update/sync_use.cpp"

mkdir -p "$src/transport"
expect_failure 'src/transport: folder is not in the layer table'
