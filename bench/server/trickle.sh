#!/usr/bin/env bash
# Slow clients against the nginx front: twice the server's thread pool in connections that trickle
# their heads in one byte at a time for 60 s, while wrk measures normal requests through nginx.
# The front's general rate limit is left out for this run (wrk's requests all come from one address).
#   bench/server/trickle.sh [BUILD_DIR]     (POOL=16 DURATION=60; DIRECT=1 also runs it without nginx)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
SERVER="$BUILD_DIR/server/pelluvia-server"
POOL=${POOL:-16}
DURATION=${DURATION:-60}
WORK=$(mktemp -d /tmp/pelluvia-trickle-XXXXXX)
chmod 755 "$WORK"
cleanup() {
  [ -n "${SPID:-}" ] && kill "$SPID" 2>/dev/null || true
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

SPORT=$(free_port)
NPORT=$(free_port)
"$SERVER" --db "$WORK/s.sqlite" --listen "127.0.0.1:$SPORT" --threads "$POOL" --trusted-proxy 127.0.0.1 \
  --no-access-log >"$WORK/server.log" 2>&1 &
SPID=$!
sed -e "s#listen 80;#listen 127.0.0.1:$NPORT;#" -e "s#/var/log/nginx#$WORK#g" -e "s#127.0.0.1:8765#127.0.0.1:$SPORT#" \
  -e "/limit_req zone=pelluvia_requests/d" -e "s#keepalive 64;#keepalive $((POOL / 2));#" \
  deploy/nginx/pelluvia.conf >"$WORK/site.conf"
cat >"$WORK/nginx.conf" <<CONF
worker_processes 2;
pid $WORK/nginx.pid;
error_log $WORK/error.log;
events { worker_connections 4096; }
http { access_log off; include $WORK/site.conf; }
CONF
nginx -c "$WORK/nginx.conf"
for _ in $(seq 1 100); do curl -fsS -o /dev/null "http://127.0.0.1:$NPORT/" 2>/dev/null && break; sleep 0.05; done

QUERY="?appid=pelluvia&osname=android&version=5.0"
measure() {  # measure LABEL PORT
  echo "== $1: server pool $POOL threads; $((POOL * 2)) trickling connections for ${DURATION}s; wrk -t2 -c8 =="
  python3 bench/server/trickle.py $((POOL * 2)) "$2" "$DURATION" &
  local tpid=$!
  sleep 2  # let them all connect
  wrk -t2 -c8 -d"$((DURATION - 4))s" --timeout 10s --latency "http://127.0.0.1:$2/$QUERY" \
    | grep -E 'Requests/sec|Non-2xx|Socket errors|^ +(50|90|99)%'
  wait $tpid
}
measure "through nginx" "$NPORT"
grep -v "\[notice\]" "$WORK/error.log" | tail -3 || true
[ "${DIRECT:-0}" = 1 ] && measure "straight to the server (no front)" "$SPORT"
exit 0
