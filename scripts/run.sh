#!/usr/bin/env bash
# Installs what is missing, builds, starts the local server (if not already up) and the game.
# With --web: builds the browser version instead, starts the server with it and prints the
# address to open in a browser.
set -euo pipefail
cd "$(dirname "$0")/.."
web=0
if [ "${1:-}" = "--web" ]; then
  web=1
  shift
fi
bash scripts/install-deps.sh
bash scripts/build.sh pelluvia pelluvia-server
[ "$web" = 1 ] && bash scripts/build-web.sh pelluvia-web
BUILD_DIR=${BUILD_DIR:-build}
BUILD_WEB_DIR=${BUILD_WEB_DIR:-build-web}
DATA_HOME=${XDG_DATA_HOME:-$HOME/.local/share}/pelluvia
mkdir -p "$DATA_HOME"
SERVER=http://127.0.0.1:8765
if [ -x "$BUILD_DIR/server/pelluvia-server" ] && ! curl -fsS -o /dev/null $SERVER/health 2>/dev/null; then
  web_dir=()
  [ -d "$BUILD_WEB_DIR/web" ] && web_dir=(--web "$(cd "$BUILD_WEB_DIR/web" && pwd)")
  # Its own session: it keeps running for the game after this terminal goes away.
  setsid -f "$BUILD_DIR/server/pelluvia-server" --listen 127.0.0.1:8765 --db "$DATA_HOME/server.sqlite" \
    "${web_dir[@]}" >>"$DATA_HOME/server.log" 2>&1 </dev/null
  for _ in $(seq 30); do
    curl -fsS -o /dev/null $SERVER/health 2>/dev/null && break
    sleep 0.1
  done
  echo "pelluvia-server started on $SERVER/ (log: $DATA_HOME/server.log)"
fi
if [ "$web" = 1 ]; then
  if ! curl -fsS -o /dev/null $SERVER/play/ 2>/dev/null; then
    echo "the pelluvia-server running on $SERVER/ was started without the browser version:" >&2
    echo "stop it (it runs from $BUILD_DIR/server/pelluvia-server) and run this again" >&2
    exit 1
  fi
  echo "Pelluvia in the browser: $SERVER/play/"
  exit 0
fi
exec "$BUILD_DIR/pelluvia" "$@"
