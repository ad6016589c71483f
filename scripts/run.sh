#!/usr/bin/env bash
# Installs what is missing, builds, starts the local server (if not already up) and the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh pelluvia pelluvia-server
BUILD_DIR=${BUILD_DIR:-build}
DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}/pelluvia
mkdir -p "$DATA_HOME"
if [ -x "$BUILD_DIR/server/pelluvia-server" ] && ! curl -fsS -o /dev/null http://127.0.0.1:8765/health 2>/dev/null; then
  # Its own session: it keeps running for the game after this terminal goes away.
  setsid -f "$BUILD_DIR/server/pelluvia-server" --listen 127.0.0.1:8765 --db "$DATA_HOME/server.sqlite" \
    >>"$DATA_HOME/server.log" 2>&1 </dev/null
  for _ in $(seq 30); do
    curl -fsS -o /dev/null http://127.0.0.1:8765/health 2>/dev/null && break
    sleep 0.1
  done
  echo "pelluvia-server started on http://127.0.0.1:8765/ (log: $DATA_HOME/server.log)"
fi
exec "$BUILD_DIR/pelluvia" "$@"
