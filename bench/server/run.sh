#!/usr/bin/env bash
# Load figures for pelluvia-server beside nginx serving the same notice list as a static file, all
# on loopback in one run. Not part of the tests: run it by hand on a quiet machine.
#   bench/server/run.sh [BUILD_DIR]
# Tunables: DURATION=10 REDEEM_DURATION=2 CONNECTIONS=64 THREADS=4 PG=1 (0 skips PostgreSQL)
# RATE=5000 (the paced issue and redeem runs, whose p99 is the tail figure, and wrong-code redeems
# at the same rate, the floor without writes), ROUNDS=3 (every case
# is run this many times, alternating with the other cases; the summary gives the median and the
# range), CASES="http sqlite paced pg" (the groups to run), OLD_SERVER=path (another build's
# pelluvia-server, e.g. an older commit's: every case runs on it too, alternated with this build's
# in the same rounds, on a store of its own).
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
SERVER="$BUILD_DIR/server/pelluvia-server"
DURATION=${DURATION:-10}
CONNECTIONS=${CONNECTIONS:-64}
THREADS=${THREADS:-4}
PG=${PG:-1}
REDEEM_DURATION=${REDEEM_DURATION:-2}
RATE=${RATE:-5000}
ROUNDS=${ROUNDS:-3}
CASES=${CASES:-http sqlite paced pg}
OLD_SERVER=${OLD_SERVER:-}
HERE=bench/server
[ -x "$SERVER" ] || { echo "build $SERVER first (scripts/build.sh)" >&2; exit 1; }
[ -z "$OLD_SERVER" ] || [ -x "$OLD_SERVER" ] || { echo "OLD_SERVER $OLD_SERVER is not a program" >&2; exit 1; }
command -v wrk >/dev/null && command -v nginx >/dev/null || { echo "needs wrk and nginx" >&2; exit 1; }
wants() { [[ " $CASES " == *" $1 "* ]]; }

source bench/server/common.sh
bench_workdir pelluvia-bench

SERVER_FLAGS=(--no-access-log --threads $((CONNECTIONS * 2)) --issue-limit 0 --redeem-fail-limit 0 --connections $CONNECTIONS)
start_server() {  # start_server BINARY PORT STORE-ARGS...
  local binary=$1 port=$2; shift 2
  "$binary" "$@" --listen "127.0.0.1:$port" "${SERVER_FLAGS[@]}" >"$WORK/server-$port.log" 2>&1 &
  PIDS+=($!)
  wait_up "http://127.0.0.1:$port/health"
}

# Every measured run adds a line "label<TAB>requests/s<TAB>2xx/s<TAB>p99 ms" here.
RESULTS="$WORK/results.tsv"
: >"$RESULTS"
LOG="$WORK/log.txt"
: >"$LOG"
record() {  # record LABEL WRK-OUTPUT...: requests/s, 2xx/s and the p99 of the slowest
  local label=$1; shift
  awk -v label="$label" -v dur="${RUN_DURATION:-$DURATION}" '
    /requests in/ { total += $1 }
    /Non-2xx/ { bad += $NF }
    /^ +99%/ { v = $2; if (v ~ /us$/) ms = v / 1000; else if (v ~ /ms$/) ms = v + 0; else ms = v * 1000;
               if (ms > p99) p99 = ms }
    END { printf "%s\t%.0f\t%.0f\t%.2f\n", label, total / dur, (total - bad) / dur, p99 }' "$@" \
    | tee -a "$RESULTS" | awk -F'\t' '{ printf "  %-44s %9s req/s %9s 2xx/s  p99 %7s ms\n", $1, $2, $3, $4 }' | tee -a "$LOG"
}
run_wrk() {  # run_wrk LABEL URL [LUA]  (RUN_DURATION overrides DURATION for one run)
  local label=$1 url=$2 lua=${3:-}
  local out="$WORK/wrk.txt"
  wrk -t"$THREADS" -c"$CONNECTIONS" -d"${RUN_DURATION:-$DURATION}s" --latency ${lua:+-s "$lua"} "$url" >"$out"
  record "$label" "$out"
}
note() { echo "$*" | tee -a "$LOG"; }

# The servers under test: "new" is this build, "old" the OLD_SERVER, each on a store of its own.
VERSIONS=(new)
[ -n "$OLD_SERVER" ] && VERSIONS+=(old)
declare -A BINARY=([new]="$SERVER" [old]="$OLD_SERVER")
declare -A PORT STORE_DB
# In each round the versions take turns in the opposite order to the round before.
order() { if (( $1 % 2 )); then printf '%s\n' "${VERSIONS[@]}"; else printf '%s\n' "${VERSIONS[@]}" | tac; fi; }

NOTICE_QUERY="?appid=pelluvia&osname=android&version=5.0"
for v in "${VERSIONS[@]}"; do
  db="$WORK/$v.sqlite"
  STORE_DB[$v]=$db
  for i in 1 2 3; do
    "${BINARY[$v]}" --db "$db" --code-key-file "$WORK/$v.key" notice publish --id "bench$i" \
      --text "お知らせ $i: 水槽のライトが増えました。" --link-url "https://example.org/news/$i" --image-url "" >/dev/null
  done
  PORT[$v]=$(free_port)
  start_server "${BINARY[$v]}" "${PORT[$v]}" --db "$db" --code-key-file "$WORK/$v.key"
done

mkdir -p "$WORK/www"
curl -fsS "http://127.0.0.1:${PORT[new]}/$NOTICE_QUERY" >"$WORK/www/notices.json"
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

# The disk's own full-sync commit time, measured in each round beside the server runs: one row a
# transaction into a WAL database with synchronous=FULL, as the server's writer commits.
disk_probe() {
  python3 - "$WORK/probe.sqlite" <<'PY' | tee -a "$RESULTS" | awk -F'\t' '{ printf "  %-44s p50 %s ms, p99 %s ms\n", $1, $2, $4 }' | tee -a "$LOG"
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1], isolation_level=None)
db.execute("PRAGMA journal_mode=WAL"); db.execute("PRAGMA synchronous=FULL")
db.execute("CREATE TABLE IF NOT EXISTS t(v BLOB)")
times = []
end = time.monotonic() + 3
while time.monotonic() < end:
    t = time.monotonic()
    db.execute("BEGIN IMMEDIATE"); db.execute("INSERT INTO t VALUES (randomblob(64))"); db.execute("COMMIT")
    times.append((time.monotonic() - t) * 1000)
times.sort()
print("disk: full-sync commit, one at a time\t%.2f\t%.2f\t%.2f" % (times[len(times) // 2], times[len(times) // 2],
      times[min(len(times) - 1, len(times) * 99 // 100)]))
PY
}

# --- PostgreSQL: two server processes of each version on one database, load split over both ---
if [ "$PG" = 1 ] && wants pg; then
  CONNINFO=$(bash scripts/start-test-postgres.sh start "$WORK/pg")
  # The anchor: one pgbench process inserting rows of the same shape, one transaction each, with
  # the same number of connections, beside the servers in the same run.
  anchor_prepare
  declare -A PG_A PG_B
  for v in "${VERSIONS[@]}"; do
    psql "$CONNINFO" -qc "CREATE DATABASE store_$v" >/dev/null
    pg_store=(--postgres "${CONNINFO/dbname=postgres/dbname=store_$v}" --code-key-file "$WORK/pg-$v.key")
    PG_A[$v]=$(free_port); start_server "${BINARY[$v]}" "${PG_A[$v]}" "${pg_store[@]}"
    PG_B[$v]=$(free_port); start_server "${BINARY[$v]}" "${PG_B[$v]}" "${pg_store[@]}"
  done
fi
anchor() {
  "$PG_BIN/pgbench" -n -h 127.0.0.1 -p "$PG_PORT" -U postgres -c "$CONNECTIONS" -j "$THREADS" -T "$DURATION" \
    -f "$WORK/anchor.sql" anchor 2>/dev/null | awk '/^tps/ { printf "anchor: pgbench insert loop\t%.0f\t%.0f\t0\n", $3, $3 }' \
    | tee -a "$RESULTS" | awk -F'\t' '{ printf "  %-44s %9s inserts/s\n", $1, $2 }' | tee -a "$LOG"
}
pair() {  # pair LABEL LUA PORT-A PORT-B TAG-A TAG-B BASE-A BASE-B: both servers at once, each with half the connections
  local label=$1 lua=$2 half=$((CONNECTIONS / 2)) d=${RUN_DURATION:-$DURATION}
  local t=$(( THREADS / 2 > 0 ? THREADS / 2 : 1 ))
  BENCH_THREADS=$t BENCH_TAG=$5 BENCH_CODE_FILES=${FILES_A:-} BENCH_USER_BASE=$7 \
    wrk -t$t -c$half -d"${d}s" --latency -s "$lua" "http://127.0.0.1:$3/" >"$WORK/pg-a.txt" &
  local a=$!
  BENCH_THREADS=$t BENCH_TAG=$6 BENCH_CODE_FILES=${FILES_B:-} BENCH_USER_BASE=$8 \
    wrk -t$t -c$half -d"${d}s" --latency -s "$lua" "http://127.0.0.1:$4/" >"$WORK/pg-b.txt" &
  local b=$!
  wait $a $b
  record "$label" "$WORK/pg-a.txt" "$WORK/pg-b.txt"
}
# Each issue run of a version takes its own slice of the user ids.
USER_SLICE=$(( 0x100000 / (ROUNDS * 4) ))
declare -A ISSUE_RUNS=([new]=0 [old]=0)
next_base() { BASE=$(( ISSUE_RUNS[$1] * USER_SLICE % 0x100000 )); ISSUE_RUNS[$1]=$(( ISSUE_RUNS[$1] + 1 )); }
codes() { ls "$WORK"/codes-"$1"-*.txt | paste -sd, -; }

export BENCH_DIR="$WORK" BENCH_THREADS="$THREADS"
note "== $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), wrk -t$THREADS -c$CONNECTIONS -d${DURATION}s, access logs off, $ROUNDS rounds, versions: ${VERSIONS[*]} =="
# issue_then_redeem VERSION TAG LABEL-SUFFIX RATE REDEEM-SECONDS: issues codes for DURATION, then
# redeems the codes it got (RATE 0: as fast as it goes).
issue_then_redeem() {
  local v=$1 tag=$2 suffix=$3 rate=$4 base="http://127.0.0.1:${PORT[$1]}/"
  next_base "$v"
  BENCH_RATE=$rate BENCH_TAG="$tag" BENCH_USER_BASE=$BASE run_wrk "$v: issue$suffix" "$base" "$HERE/issue.lua"
  BENCH_RATE=$rate BENCH_CODE_FILES=$(codes "$tag") RUN_DURATION=$5 run_wrk "$v: redeem$suffix" "$base" "$HERE/redeem.lua"
}
# CPU_IDLE: the idle share of all cores since the last call; the other work on the machine shows here.
cpu_idle() {
  local now idle total
  read -r -a now < <(head -1 /proc/stat)
  idle=$(( now[4] + now[5] )); total=0
  for f in "${now[@]:1:8}"; do total=$(( total + f )); done
  if [ -n "${CPU_LAST:-}" ]; then
    read -r last_idle last_total <<<"$CPU_LAST"
    CPU_IDLE="$(( 100 * (idle - last_idle) / (total - last_total > 0 ? total - last_total : 1) ))% idle"
  fi
  CPU_LAST="$idle $total"
}
cpu_idle
for round in $(seq 1 "$ROUNDS"); do
  note "-- round $round (load average $(cut -d' ' -f1-3 /proc/loadavg))"
  disk_probe
  if wants http; then
    run_wrk "nginx static notice list" "http://127.0.0.1:$NGINX_PORT/$NOTICE_QUERY"
    for v in $(order "$round"); do
      base="http://127.0.0.1:${PORT[$v]}"
      run_wrk "$v: notice list" "$base/$NOTICE_QUERY"
      run_wrk "$v: ad-type record" "$base/adType_index$NOTICE_QUERY"
      run_wrk "$v: redeem, unknown codes" "$base/" "$HERE/guess.lua"
    done
  fi
  if wants sqlite; then
    # Each code is redeemed once, so this redeem run is short: codes that run out show as fewer 2xx/s.
    for v in $(order "$round"); do issue_then_redeem "$v" "$v-$round-u" " (SQLite)" 0 "$REDEEM_DURATION"; done
  fi
  if wants paced; then
    # A steady RATE per second on a fixed schedule, for the tail.
    for v in $(order "$round"); do
      issue_then_redeem "$v" "$v-$round-p" " at ${RATE}/s (SQLite)" "$RATE" "$DURATION"
      # The same rate with no write and no sync: what the hub, the readers and the machine add.
      BENCH_RATE=$RATE run_wrk "$v: unknown codes at ${RATE}/s (readers only)" "http://127.0.0.1:${PORT[$v]}/" "$HERE/guess.lua"
    done
  fi
  if [ "$PG" = 1 ] && wants pg; then
    anchor
    for v in $(order "$round"); do
      next_base "$v"; base_a=$BASE; next_base "$v"
      pair "$v: issue (PostgreSQL, 2 procs)" "$HERE/issue.lua" "${PG_A[$v]}" "${PG_B[$v]}" "$v-$round-a" "$v-$round-b" \
        "$base_a" "$BASE"
      # Codes issued through one server are redeemed through the other.
      FILES_A=$(codes "$v-$round-b") FILES_B=$(codes "$v-$round-a") RUN_DURATION=$REDEEM_DURATION \
        pair "$v: redeem (PostgreSQL, 2 procs)" "$HERE/redeem.lua" "${PG_A[$v]}" "${PG_B[$v]}" "$v-$round-a" "$v-$round-b" 0 0
    done
  fi
  cpu_idle
  note "   round $round: cores $CPU_IDLE over the round (this run's own load included)"
done
for v in "${VERSIONS[@]}"; do
  if wants sqlite || wants paced; then
    note "$v: SQLite WAL $(( $(stat -c %s "${STORE_DB[$v]}-wal" 2>/dev/null || echo 0) / 1024 )) KiB, database $(( $(stat -c %s "${STORE_DB[$v]}") / 1024 / 1024 )) MiB, codes $("${BINARY[$v]}" --db "${STORE_DB[$v]}" --code-key-file "$WORK/$v.key" codes stats)"
  fi
done

echo
echo "== each run =="
cat "$LOG"
echo
echo "== summary: median [lowest, highest] of $ROUNDS rounds =="
# Labels in the order they first ran; for each, the median and range of requests/s, 2xx/s and p99.
awk -F'\t' '
  function median(list, n,   a, i, j, t) { split(list, a, " "); for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++)
      if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    lo = a[1]; hi = a[n]; return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2 }
  !($1 in n) { order[++labels] = $1 }
  { n[$1]++; rps[$1] = rps[$1] " " $2; ok[$1] = ok[$1] " " $3; p99[$1] = p99[$1] " " $4 }
  END { for (k = 1; k <= labels; k++) { l = order[k]
      if (l ~ /^disk/) { m = median(p99[l], n[l]); printf "%-44s p99 %7.2f ms [%.2f, %.2f]", l, m, lo, hi
        m = median(rps[l], n[l]); printf "  p50 %.2f ms [%.2f, %.2f]\n", m, lo, hi; continue }
      m = median(rps[l], n[l]); printf "%-44s %7.0f req/s [%.0f, %.0f]", l, m, lo, hi
      m = median(ok[l], n[l]); if (m != median(rps[l], n[l])) printf "  2xx %.0f/s", m
      if (l !~ /^anchor/) { m = median(p99[l], n[l]); printf "  p99 %7.2f ms [%.2f, %.2f]", m, lo, hi }
      printf "\n" } }' "$RESULTS"
