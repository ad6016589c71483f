#!/usr/bin/env bash
# An address flood: wrong-code redeems, each from a new client address (named through a trusted
# loopback front's X-Real-IP), for DURATION seconds. Prints the server's resident memory before and
# after and how many addresses went by: the limiter tables must stay within their budget.
#   bench/server/flood.sh [BUILD_DIR]     (DURATION=60 CONNECTIONS=64 THREADS=4)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
SERVER="$BUILD_DIR/server/pelluvia-server"
DURATION=${DURATION:-60}
WORK=$(mktemp -d /tmp/pelluvia-flood-XXXXXX)
cleanup() { [ -n "${SPID:-}" ] && kill "$SPID" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$SERVER" --db "$WORK/flood.sqlite" --listen "127.0.0.1:$PORT" --no-access-log --trusted-proxy 127.0.0.1 \
  >"$WORK/server.log" 2>&1 &
SPID=$!
for _ in $(seq 1 100); do curl -fsS -o /dev/null "http://127.0.0.1:$PORT/health" 2>/dev/null && break; sleep 0.05; done
rss() { awk '/VmRSS/ { print int($2 / 1024) }' "/proc/$SPID/status"; }
BEFORE=$(rss)
wrk -t"${THREADS:-4}" -c"${CONNECTIONS:-64}" -d"${DURATION}s" -s bench/server/flood.lua "http://127.0.0.1:$PORT/" >"$WORK/wrk.txt"
REQUESTS=$(awk '/requests in/ { print $1 }' "$WORK/wrk.txt")
echo "== address flood: ${DURATION}s, $REQUESTS wrong-code redeems from random 10/8 addresses =="
echo "RSS before $BEFORE MiB, after $(rss) MiB (limiter budget: 8 MiB a table)"
