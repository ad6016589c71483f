# What the server load scripts share: a scratch folder removed on exit with every process in PIDS,
# the nginx of $WORK/nginx.pid and the test PostgreSQL of $WORK/pg (when PG=1); free ports; waiting
# for an address to answer. Source it after setting PG.
# shellcheck shell=bash
bench_workdir() {  # bench_workdir NAME: makes $WORK and sets the clean-up
  WORK=$(mktemp -d "/tmp/$1-XXXXXX")
  chmod 755 "$WORK"
  PIDS=()
  trap bench_cleanup EXIT
}
bench_cleanup() {
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -f "$WORK/nginx.pid" ] && kill "$(cat "$WORK/nginx.pid")" 2>/dev/null || true
  [ "${PG:-0}" = 1 ] && bash scripts/start-test-postgres.sh stop "$WORK/pg" >/dev/null 2>&1 || true
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
wait_up() { for _ in $(seq 1 200); do curl -fsS -o /dev/null "$1" 2>/dev/null && return 0; sleep 0.05; done; echo "no answer from $1" >&2; exit 1; }
