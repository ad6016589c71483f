#!/usr/bin/env bash
# Load figures for pelluvia-server beside nginx serving the same notice list as a static file, all
# on loopback in one run. Not part of the tests: run it by hand on a quiet machine.
#   bench/server/run.sh [BUILD_DIR]
# Tunables: DURATION=10 REDEEM_DURATION=2 CONNECTIONS=64 THREADS=4 PG=1 (0 skips PostgreSQL)
# RATE=5000 (the paced issue and redeem runs, whose p99 is the tail figure).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
SERVER="$BUILD_DIR/server/pelluvia-server"
DURATION=${DURATION:-10}
CONNECTIONS=${CONNECTIONS:-64}
THREADS=${THREADS:-4}
PG=${PG:-1}
REDEEM_DURATION=${REDEEM_DURATION:-2}
HERE=bench/server
[ -x "$SERVER" ] || { echo "build $SERVER first (scripts/build.sh)" >&2; exit 1; }
command -v wrk >/dev/null && command -v nginx >/dev/null || { echo "needs wrk and nginx" >&2; exit 1; }

WORK=$(mktemp -d /tmp/pelluvia-bench-XXXXXX)
chmod 755 "$WORK"
PIDS=()
cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  [ "$PG" = 1 ] && bash scripts/start-test-postgres.sh stop "$WORK/pg" >/dev/null 2>&1 || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_up() { for _ in $(seq 1 200); do curl -fsS -o /dev/null "$1" 2>/dev/null && return 0; sleep 0.05; done; echo "no answer from $1" >&2; exit 1; }

SERVER_FLAGS=(--no-access-log --threads $((CONNECTIONS * 2)) --issue-limit 0 --redeem-fail-limit 0 --connections $CONNECTIONS)
start_server() {  # start_server PORT STORE-ARGS...
  local port=$1; shift
  "$SERVER" "$@" --listen "127.0.0.1:$port" "${SERVER_FLAGS[@]}" >"$WORK/server-$port.log" 2>&1 &
  PIDS+=($!)
  wait_up "http://127.0.0.1:$port/health"
}

SUMMARY="$WORK/summary.txt"
: >"$SUMMARY"
run_wrk() {  # run_wrk LABEL URL [LUA]  (DURATION may be overridden per run)
  local label=$1 url=$2 lua=${3:-}
  local out="$WORK/wrk-$(echo "$label" | tr -c 'a-zA-Z0-9' '_').txt"
  if [ -n "$lua" ]; then
    wrk -t"$THREADS" -c"$CONNECTIONS" -d"${RUN_DURATION:-$DURATION}s" --latency -s "$lua" "$url" >"$out"
  else
    wrk -t"$THREADS" -c"$CONNECTIONS" -d"${RUN_DURATION:-$DURATION}s" --latency "$url" >"$out"
  fi
  summarise "$label" "$out"
}
summarise() {  # LABEL WRK-OUTPUT...: requests/s (2xx only) and the p99 of the slowest
  local label=$1; shift
  awk -v label="$label" -v dur="${RUN_DURATION:-$DURATION}" '
    /requests in/ { total += $1 }
    /Non-2xx/ { bad += $NF }
    /^ +99%/ { v = $2; if (v ~ /us$/) ms = v / 1000; else if (v ~ /ms$/) ms = v + 0; else ms = v * 1000;
               if (ms > p99) p99 = ms }
    END { printf "%-38s %9.0f req/s  %9.0f 2xx/s  p99 %7.2f ms\n", label, total / dur, (total - bad) / dur, p99 }' "$@" \
    | tee -a "$SUMMARY"
}

# --- the same notice list from both ---
DB="$WORK/bench.sqlite"
STORE=(--db "$DB" --code-key-file "$WORK/code.key")
for i in 1 2 3; do
  "$SERVER" "${STORE[@]}" notice publish --id "bench$i" --text "お知らせ $i: 水槽のライトが増えました。" \
    --link-url "https://example.org/news/$i" --image-url "" >/dev/null
done
PORT=$(free_port)
start_server "$PORT" "${STORE[@]}"
NOTICE_QUERY="?appid=pelluvia&osname=android&version=5.0"
mkdir -p "$WORK/www"
curl -fsS "http://127.0.0.1:$PORT/$NOTICE_QUERY" >"$WORK/www/notices.json"
chmod -R a+rX "$WORK/www"
NGINX_PORT=$(free_port)
cat >"$WORK/nginx.conf" <<CONF
worker_processes auto;
pid $WORK/nginx.pid;
error_log $WORK/nginx-error.log;
events { worker_connections 4096; }
http {
  access_log off;
  keepalive_requests 1000000;
  server {
    listen 127.0.0.1:$NGINX_PORT;
    location = / { default_type application/json; root $WORK/www; try_files /notices.json =404; }
  }
}
CONF
nginx -c "$WORK/nginx.conf"
wait_up "http://127.0.0.1:$NGINX_PORT/$NOTICE_QUERY"
cmp -s "$WORK/www/notices.json" <(curl -fsS "http://127.0.0.1:$NGINX_PORT/$NOTICE_QUERY") || { echo "bodies differ" >&2; exit 1; }

echo "== $(nproc) cores, wrk -t$THREADS -c$CONNECTIONS -d${DURATION}s, access logs off =="
run_wrk "nginx static notice list" "http://127.0.0.1:$NGINX_PORT/$NOTICE_QUERY"
run_wrk "server notice list" "http://127.0.0.1:$PORT/$NOTICE_QUERY"
run_wrk "server ad-type record" "http://127.0.0.1:$PORT/adType_index$NOTICE_QUERY"
run_wrk "server redeem, unknown codes" "http://127.0.0.1:$PORT/" "$HERE/guess.lua"

export BENCH_DIR="$WORK" BENCH_THREADS="$THREADS"
BENCH_ID_OFFSET=0 run_wrk "server issue (SQLite)" "http://127.0.0.1:$PORT/" "$HERE/issue.lua"
WAL_AFTER=$(stat -c %s "$DB-wal" 2>/dev/null || echo 0)
# Each code is redeemed once, so this run is short: codes that run out show as fewer 2xx/s.
BENCH_CODE_FILES=$(ls "$WORK"/codes-0-*.txt | paste -sd, -) RUN_DURATION=$REDEEM_DURATION \
  run_wrk "server redeem (SQLite)" "http://127.0.0.1:$PORT/" "$HERE/redeem.lua"
echo "SQLite WAL after the issue run: $((WAL_AFTER / 1024)) KiB; database $(( $(stat -c %s "$DB") / 1024 / 1024 )) MiB" \
  | tee -a "$SUMMARY"
"$SERVER" "${STORE[@]}" codes stats | sed 's/^/SQLite codes: /' | tee -a "$SUMMARY"

# Paced: a steady RATE per second (each connection waits between its requests), for the tail.
RATE=${RATE:-5000}
PACE=$(( CONNECTIONS * 1000 / RATE ))
BENCH_PACE_MS=$PACE BENCH_ID_OFFSET=3 run_wrk "server issue at ~${RATE}/s (SQLite)" "http://127.0.0.1:$PORT/" "$HERE/issue.lua"
BENCH_PACE_MS=$PACE BENCH_CODE_FILES=$(ls "$WORK"/codes-3-*.txt | paste -sd, -) \
  run_wrk "server redeem at ~${RATE}/s (SQLite)" "http://127.0.0.1:$PORT/" "$HERE/redeem.lua"

# --- PostgreSQL: two server processes on one database, load split over both ---
if [ "$PG" = 1 ]; then
  CONNINFO=$(bash scripts/start-test-postgres.sh start "$WORK/pg")
  # The anchor: one pgbench process inserting rows of the same shape, one transaction each, with
  # the same number of connections, beside the servers in the same run.
  psql "$CONNINFO" -qc "CREATE DATABASE anchor" >/dev/null
  psql "$CONNINFO dbname=anchor" -qc "CREATE TABLE transfer_codes(code_hash BYTEA PRIMARY KEY, user_id TEXT NOT NULL,
    name TEXT NOT NULL, date_text TEXT NOT NULL, created_at BIGINT NOT NULL, expires_at BIGINT NOT NULL, used_at BIGINT,
    revoked_at BIGINT, issuer BYTEA, redeem_key BYTEA) WITH (fillfactor = 70)" >/dev/null
  cat >"$WORK/anchor.sql" <<'SQL'
INSERT INTO transfer_codes(code_hash, user_id, name, date_text, created_at, expires_at)
VALUES (decode(md5(random()::text || clock_timestamp()::text), 'hex') || decode(md5(random()::text), 'hex'),
        'abcde', 'bench', '-8584975396854775808', 1, 2);
SQL
  PG_PORT=$(sed -n 's/.*port=\([0-9]*\).*/\1/p' <<<"$CONNINFO")
  PG_BIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
  "$PG_BIN/pgbench" -n -h 127.0.0.1 -p "$PG_PORT" -U postgres -c "$CONNECTIONS" -j "$THREADS" -T "$DURATION" \
    -f "$WORK/anchor.sql" anchor 2>/dev/null | awk '/^tps/ { printf "%-38s %9.0f inserts/s\n", "anchor: pgbench insert loop", $3 }' \
    | tee -a "$SUMMARY"
  PG_STORE=(--postgres "$CONNINFO" --code-key-file "$WORK/pg.key")
  P1=$(free_port); start_server "$P1" "${PG_STORE[@]}"
  P2=$(free_port); start_server "$P2" "${PG_STORE[@]}"
  pair() {  # pair LABEL LUA: both servers at once, each with half the connections
    local label=$1 lua=$2 half=$((CONNECTIONS / 2)) d=${RUN_DURATION:-$DURATION}
    local t=$(( THREADS / 2 > 0 ? THREADS / 2 : 1 ))
    BENCH_THREADS=$t BENCH_ID_OFFSET=1 wrk -t$t -c$half -d"${d}s" --latency -s "$lua" "http://127.0.0.1:$P1/" >"$WORK/pg-a.txt" &
    local a=$!
    BENCH_THREADS=$t BENCH_ID_OFFSET=2 BENCH_CODE_FILES=${FILES_B:-} wrk -t$t -c$half -d"${d}s" --latency -s "$lua" "http://127.0.0.1:$P2/" >"$WORK/pg-b.txt" &
    local b=$!
    wait $a $b
    summarise "$label" "$WORK/pg-a.txt" "$WORK/pg-b.txt"
  }
  pair "server issue (PostgreSQL, 2 procs)" "$HERE/issue.lua"
  # Codes issued through one server are redeemed through the other.
  FILES_A=$(ls "$WORK"/codes-2-*.txt | paste -sd, -)
  FILES_B=$(ls "$WORK"/codes-1-*.txt | paste -sd, -)
  BENCH_CODE_FILES=$FILES_A RUN_DURATION=$REDEEM_DURATION pair "server redeem (PostgreSQL, 2 procs)" "$HERE/redeem.lua"
  "$SERVER" "${PG_STORE[@]}" codes stats | sed 's/^/PostgreSQL codes: /' | tee -a "$SUMMARY"
fi

echo
echo "== summary =="
cat "$SUMMARY"
