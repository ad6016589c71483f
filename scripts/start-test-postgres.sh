#!/usr/bin/env bash
# Starts a private PostgreSQL cluster for the tests, on loopback only, in STATE_DIR.
#   start-test-postgres.sh start STATE_DIR   -> writes STATE_DIR/conninfo, prints it
#   start-test-postgres.sh stop STATE_DIR    -> stops the cluster and removes STATE_DIR
#   start-test-postgres.sh crash STATE_DIR   -> stops it as a crash would (immediate), starts it again
# As root the cluster runs as the postgres user (PostgreSQL refuses to run as root).
set -euo pipefail

ACTION=${1:?start or stop}
STATE_DIR=${2:?state directory}
PG_BIN=${PG_BIN:-$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)}
[ -x "$PG_BIN/pg_ctl" ] || { echo "no PostgreSQL server binaries found (apt-get install postgresql)" >&2; exit 1; }

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

stop_cluster() {
  if [ -f "$STATE_DIR/data/postmaster.pid" ]; then
    as_owner "$PG_BIN/pg_ctl" -D "$STATE_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
}

case "$ACTION" in
  crash)
    # restart keeps the options the cluster was started with (its postmaster.opts)
    as_owner "$PG_BIN/pg_ctl" -D "$STATE_DIR/data" -l "$STATE_DIR/server.log" -m immediate -w -t 60 restart >/dev/null
    exit 0
    ;;
  stop)
    stop_cluster
    rm -rf "$STATE_DIR"
    exit 0
    ;;
  start) ;;
  *) echo "unknown action $ACTION" >&2; exit 2 ;;
esac

# A cluster left behind by an interrupted run is replaced.
stop_cluster
rm -rf "$STATE_DIR"
mkdir -p "$STATE_DIR"
chmod 700 "$STATE_DIR"
[ "$(id -u)" -eq 0 ] && chown postgres:postgres "$STATE_DIR"

as_owner "$PG_BIN/initdb" -D "$STATE_DIR/data" -U postgres --auth=trust --encoding=UTF8 --locale=C.UTF-8 \
  >"$STATE_DIR/initdb.log" 2>&1 || { cat "$STATE_DIR/initdb.log" >&2; exit 1; }

port_in_use() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

for _ in $(seq 1 20); do
  PORT=$((20000 + RANDOM % 20000))
  port_in_use "$PORT" && continue
  if as_owner "$PG_BIN/pg_ctl" -D "$STATE_DIR/data" -l "$STATE_DIR/server.log" -w -t 60 \
      -o "-c listen_addresses=127.0.0.1 -p $PORT -c unix_socket_directories=$STATE_DIR -c max_connections=400 -c shared_buffers=256MB" \
      start >/dev/null; then
    echo "host=127.0.0.1 port=$PORT user=postgres dbname=postgres" >"$STATE_DIR/conninfo"
    chmod 644 "$STATE_DIR/conninfo"
    cat "$STATE_DIR/conninfo"
    exit 0
  fi
done
echo "could not start PostgreSQL; see $STATE_DIR/server.log" >&2
exit 1
