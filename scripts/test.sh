#!/usr/bin/env bash
# Installs what is missing, builds (the desktop and the browser versions), and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
bash scripts/build-web.sh
BUILD_DIR=${BUILD_DIR:-build}
# The browser version was just built: its tests fail, never skip, when it is missing.
PELLUVIA_WEB_TESTS=required ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" --timeout 600
