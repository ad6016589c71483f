#!/usr/bin/env bash
# What PostgreSQL and the server spend per issued code: two server processes on one database issue
# codes for DURATION seconds under wrk (CONNECTIONS split over both), and the run reports the
# database's commits, the CPU of all its processes and that of the two servers per issue; each
# round begins with the pgbench anchor of run.sh (one insert a transaction, CONNECTIONS clients)
# and its CPU per insert, the database's and pgbench's own. With OLD_SERVER=path, another build
# runs too, on a database of its own, alternated round by round. Not part of the tests.
#   bench/server/pg_cost.sh [BUILD_DIR]     Tunables: DURATION=10 CONNECTIONS=64 ROUNDS=3 OLD_SERVER=
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR=${1:-${BUILD_DIR:-build}}
DURATION=${DURATION:-10}
CONNECTIONS=${CONNECTIONS:-64}
ROUNDS=${ROUNDS:-3}
OLD_SERVER=${OLD_SERVER:-}
declare -A BINARY=([new]="$BUILD_DIR/server/pelluvia-server")
VERSIONS=(new)
[ -n "$OLD_SERVER" ] && BINARY[old]=$OLD_SERVER && VERSIONS+=(old)
for v in "${VERSIONS[@]}"; do [ -x "${BINARY[$v]}" ] || { echo "${BINARY[$v]} is not a program" >&2; exit 1; }; done
command -v wrk >/dev/null || { echo "needs wrk" >&2; exit 1; }

PG=1
source bench/server/common.sh
bench_workdir pelluvia-pg-cost
CONNINFO=$(bash scripts/start-test-postgres.sh start "$WORK/pg")
DATA_DIR="$WORK/pg/data"
declare -A PORT_A PORT_B SERVER_PIDS
for v in "${VERSIONS[@]}"; do
  psql "$CONNINFO" -qc "CREATE DATABASE store_$v" >/dev/null
  for side in a b; do
    port=$(free_port)
    "${BINARY[$v]}" --postgres "${CONNINFO/dbname=postgres/dbname=store_$v}" --code-key-file "$WORK/$v.key" \
      --listen "127.0.0.1:$port" --no-access-log --threads $((CONNECTIONS * 2)) --issue-limit 0 \
      --redeem-fail-limit 0 --connections "$CONNECTIONS" >"$WORK/server-$port.log" 2>&1 &
    PIDS+=($!)
    SERVER_PIDS[$v]="${SERVER_PIDS[$v]:-} $!"
    wait_up "http://127.0.0.1:$port/health"
    if [ $side = a ]; then PORT_A[$v]=$port; else PORT_B[$v]=$port; fi
  done
done

anchor_prepare
# Clock ticks of the cluster's processes: the postmaster's children, itself, and the children it
# has reaped (the anchor's connections, autovacuum workers).
cluster_ticks() {
  local main total=0 pid
  main=$(head -1 "$DATA_DIR/postmaster.pid")
  for pid in "$main" $(pgrep -P "$main"); do
    read -r -a f <"/proc/$pid/stat" 2>/dev/null || continue
    total=$((total + f[13] + f[14]))
    [ "$pid" = "$main" ] && total=$((total + f[15] + f[16]))
  done
  echo "$total"
}
# Clock ticks of a version's two server processes.
server_ticks() {
  local total=0 pid
  for pid in ${SERVER_PIDS[$1]}; do
    read -r -a f <"/proc/$pid/stat"
    total=$((total + f[13] + f[14]))
  done
  echo "$total"
}
commits() { psql "$CONNINFO" -tAc "SELECT xact_commit FROM pg_stat_database WHERE datname = 'store_$1'"; }

half=$((CONNECTIONS / 2)) base=0 hz=$(getconf CLK_TCK)
echo "== $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), wrk -t2 -c$half -d${DURATION}s on each of two processes =="
for round in $(seq 1 "$ROUNDS"); do
  t0=$(cluster_ticks)
  tps=$(/usr/bin/time -o "$WORK/pgbench-cpu.txt" -f "%U %S" "$PG_BIN/pgbench" -n -h 127.0.0.1 -p "$PG_PORT" -U postgres \
    -c "$CONNECTIONS" -j 4 -T "$DURATION" -f "$WORK/anchor.sql" anchor 2>/dev/null | awk '/^tps/ { print $3 }')
  t1=$(cluster_ticks)
  awk -v r="$round" -v tps="$tps" -v d="$DURATION" -v t=$((t1 - t0)) -v hz="$hz" -v own="$(cat "$WORK/pgbench-cpu.txt")" \
    'BEGIN { split(own, o, " "); printf "  round %d anchor: %.0f inserts/s, %.0f us of PostgreSQL CPU and %.0f us of pgbench CPU per insert\n",
             r, tps, t / hz * 1e6 / (tps * d), (o[1] + o[2]) * 1e6 / (tps * d) }'
  order=("${VERSIONS[@]}")
  [ $((round % 2)) = 0 ] && [ ${#order[@]} = 2 ] && order=(old new)
  for v in "${order[@]}"; do
    base=$((base + 0x8000))
    c0=$(commits "$v") t0=$(cluster_ticks) s0=$(server_ticks "$v")
    BENCH_DIR=$WORK BENCH_TAG=$v-$round-a BENCH_THREADS=2 BENCH_USER_BASE=$base \
      wrk -t2 -c$half -d"${DURATION}s" -s bench/server/issue.lua "http://127.0.0.1:${PORT_A[$v]}/" >"$WORK/a.txt" &
    a=$!
    BENCH_DIR=$WORK BENCH_TAG=$v-$round-b BENCH_THREADS=2 BENCH_USER_BASE=$((base + 0x4000)) \
      wrk -t2 -c$half -d"${DURATION}s" -s bench/server/issue.lua "http://127.0.0.1:${PORT_B[$v]}/" >"$WORK/b.txt" &
    wait "$a" $!
    c1=$(commits "$v") t1=$(cluster_ticks) s1=$(server_ticks "$v")
    issues=$(awk '/requests in/ { s += $1 } END { print s }' "$WORK/a.txt" "$WORK/b.txt")
    awk -v v="$v" -v r="$round" -v n="$issues" -v d="$DURATION" -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v s=$((s1 - s0)) -v hz="$hz" \
      'BEGIN { printf "  round %d %s: %.0f issues/s, %.2f commits and %.0f us of PostgreSQL CPU and %.0f us of server CPU per issue\n",
               r, v, n / d, c / n, t / hz * 1e6 / n, s / hz * 1e6 / n }'
  done
done
