#!/usr/bin/env bash
# A long mixed load (notice lists, ad-type records, issues, wrong-code redeems) against one server
# on loopback, sampling its resident memory every SAMPLE seconds. Prints the curve, the figure after
# warm-up and the largest move from it. Not a test: run it by hand.
#   bench/server/soak.sh [BUILD_DIR]     (DURATION=600 SAMPLE=10 WARMUP=60 CONNECTIONS=64 THREADS=4)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
SERVER="$BUILD_DIR/server/pelluvia-server"
DURATION=${DURATION:-600}
SAMPLE=${SAMPLE:-10}
WARMUP=${WARMUP:-60}
CONNECTIONS=${CONNECTIONS:-64}
THREADS=${THREADS:-4}
WORK=$(mktemp -d /tmp/pelluvia-soak-XXXXXX)
cleanup() { [ -n "${SPID:-}" ] && kill "$SPID" 2>/dev/null; wait 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$SERVER" --db "$WORK/soak.sqlite" --listen "127.0.0.1:$PORT" --no-access-log --issue-limit 0 \
  --redeem-fail-limit 0 >"$WORK/server.log" 2>&1 &
SPID=$!
for _ in $(seq 1 100); do curl -fsS -o /dev/null "http://127.0.0.1:$PORT/health" 2>/dev/null && break; sleep 0.05; done
rss() { awk '/VmRSS/ { print int($2 / 1024) }' "/proc/$SPID/status"; }
echo "== soak: ${DURATION}s mixed load, wrk -t$THREADS -c$CONNECTIONS, $(nproc) cores; RSS in MiB every ${SAMPLE}s =="
echo "idle: $(rss) MiB"
wrk -t"$THREADS" -c"$CONNECTIONS" -d"${DURATION}s" -s bench/server/mixed.lua "http://127.0.0.1:$PORT/" >"$WORK/wrk.txt" &
WPID=$!
: >"$WORK/rss.txt"
for t in $(seq "$SAMPLE" "$SAMPLE" "$DURATION"); do
  sleep "$SAMPLE"
  echo "$t $(rss)" | tee -a "$WORK/rss.txt"
done
wait "$WPID" || true
grep -E "Requests/sec|Non-2xx" "$WORK/wrk.txt" || true
awk -v warm="$WARMUP" '$1 >= warm { if (!base) base = $2; d = $2 - base; if (d < 0) d = -d; if (d > most) most = d; last = $2 }
  END { printf "after warm-up (%ss): %d MiB; largest move %d MiB (%.1f %%); at the end %d MiB\n", warm, base, most, 100 * most / base, last }' \
  "$WORK/rss.txt"
