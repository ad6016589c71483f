#!/usr/bin/env bash
# Web Push figures for pelluvia-server on loopback: how many reminder schedules (16 reminders each,
# as the game sends) it takes per second, and how fast and how late it delivers a crowd of
# reminders due at the same second to a push service (nginx answering 201 and logging the time of
# each). Not part of the tests: run it by hand on a quiet machine.
#   bench/server/push.sh [BUILD_DIR]    (DURATION=10 CONNECTIONS=16 THREADS=2 CROWD_SECONDS=3 PG=1)
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
SERVER="$BUILD_DIR/server/pelluvia-server"
DURATION=${DURATION:-10}
CONNECTIONS=${CONNECTIONS:-16}
THREADS=${THREADS:-2}
CROWD_SECONDS=${CROWD_SECONDS:-3}
PG=${PG:-1}
[ -x "$SERVER" ] || { echo "build $SERVER first (scripts/build.sh)" >&2; exit 1; }
command -v wrk >/dev/null && command -v nginx >/dev/null || { echo "needs wrk and nginx" >&2; exit 1; }

source bench/server/common.sh
bench_workdir pelluvia-push-bench

# The push service: 201 for every push, its arrival time logged in milliseconds.
PUSH_PORT=$(free_port)
cat >"$WORK/nginx.conf" <<CONF
worker_processes 2;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 4096; }
http {
  log_format arrival '\$msec \$uri';
  keepalive_requests 1000000;
  client_max_body_size 8k;
  server {
    listen 127.0.0.1:$PUSH_PORT;
    location /push/ { access_log $WORK/arrivals.log arrival; return 201; }
    location = /ready { access_log off; return 204; }
  }
}
CONF
nginx -c "$WORK/nginx.conf"
wait_up "http://127.0.0.1:$PUSH_PORT/ready"
export BENCH_PUSH_ROOT="http://127.0.0.1:$PUSH_PORT"

run() {  # run LABEL STORE-ARGS...
  local label=$1; shift
  local store=("$@")
  subscriptions() { "$SERVER" "${store[@]}" push stats | python3 -c 'import json, sys; print(json.load(sys.stdin)["subscriptions"])'; }
  local port
  port=$(free_port)
  "$SERVER" "$@" --listen "127.0.0.1:$port" --no-access-log --push-allow-loopback --push-limit 0 \
    --threads $((CONNECTIONS * 2)) >"$WORK/server-$port.log" 2>&1 &
  PIDS+=($!)
  wait_up "http://127.0.0.1:$port/health"
  local url="http://127.0.0.1:$port"

  # Intake: schedules whose reminders lie days ahead, so nothing is sent meanwhile.
  BENCH_DUE=$(( $(date +%s) + 86400 )) BENCH_ID_OFFSET="far-$port" \
    wrk -t"$THREADS" -c"$CONNECTIONS" -d"${DURATION}s" --latency -s bench/server/push_schedule.lua "$url" >"$WORK/intake.txt"
  awk -v label="$label" -v dur="$DURATION" '/requests in/ { n = $1 } /Non-2xx/ { bad = $NF }
    /^ +99%/ { p99 = $2 } END { printf "%-28s schedules taken %7.0f/s (%d refused), p99 %s\n", label, (n - bad) / dur, bad, p99 }' \
    "$WORK/intake.txt"

  # A crowd: subscriptions made for CROWD_SECONDS whose first reminder falls due at one second.
  local due=$(( $(date +%s) + CROWD_SECONDS + 3 ))
  local before
  before=$(subscriptions)
  : >"$WORK/arrivals.log"
  BENCH_DUE=$due BENCH_ID_OFFSET="crowd-$port" \
    wrk -t"$THREADS" -c"$CONNECTIONS" -d"${CROWD_SECONDS}s" -s bench/server/push_schedule.lua "$url" >"$WORK/crowd.txt"
  # What the server took, counted in its store: wrk leaves out the requests still open when it stops.
  local crowd
  sleep 0.5
  crowd=$(( $(subscriptions) - before ))
  local give_up=$(( due + 120 ))
  while [ "$(wc -l <"$WORK/arrivals.log")" -lt "$crowd" ] && [ "$(date +%s)" -lt "$give_up" ]; do sleep 0.2; done
  sort -n "$WORK/arrivals.log" | awk -v due="$due" -v crowd="$crowd" -v label="$label" '
    { late[NR] = $1 - due }
    END { n = NR; if (n == 0) { print label ": nothing arrived"; exit }
          p99 = int(n * 0.99); if (p99 < 1) p99 = 1
          printf "%-28s %d reminders due at once: %d delivered in %.2f s (%.0f/s); late p50 %.2f s, p99 %.2f s\n",
                 label, crowd, n, late[n] - late[1], n / (late[n] - late[1] + 0.001), late[int(n * 0.5) + 1], late[p99] }'
  kill "${PIDS[-1]}" 2>/dev/null || true
  wait "${PIDS[-1]}" 2>/dev/null || true
}

echo "== $(nproc) cores; wrk -t$THREADS -c$CONNECTIONS; server poll 1000 ms, 64 pushes in flight =="
run "SQLite" --db "$WORK/push.sqlite" --code-key-file "$WORK/code.key" --vapid-key-file "$WORK/vapid.pem"
if [ "$PG" = 1 ]; then
  CONNINFO=$(bash scripts/start-test-postgres.sh start "$WORK/pg")
  run "PostgreSQL" --postgres "$CONNINFO" --code-key-file "$WORK/code.key" --vapid-key-file "$WORK/vapid.pem"
fi
