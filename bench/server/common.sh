# What the server load scripts share: a scratch folder removed on exit with every process in PIDS,
# the nginx of $WORK/nginx.pid and the test PostgreSQL of $WORK/pg (when PG=1); free ports; waiting
# for an address to answer; the pgbench anchor's table and script. Source it after setting PG.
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
# anchor_prepare: in the cluster of $CONNINFO, a database "anchor" with a table of the codes' shape
# and $WORK/anchor.sql, which inserts one row, one transaction each; sets PG_PORT and PG_BIN.
anchor_prepare() {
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
}
