#!/usr/bin/env bash
# Builds the browser version into build-web/ (BUILD_WEB_DIR overrides): the C libraries for
# WebAssembly first (built once from Debian's sources and cached, see scripts/web/build-libs.sh),
# then the game: build-web/web/ is the page pelluvia-server serves under /play/, and
# build-web/pelluvia-headless.js the headless driver for node (scripts/web/node.sh runs it).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_WEB_DIR=${BUILD_WEB_DIR:-build-web}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
WERROR=OFF
[ "${CI:-}" = "true" ] && WERROR=ON
prefix=$(bash scripts/web/build-libs.sh | tail -1)
cmake -S . -B "$BUILD_WEB_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/web/toolchain.cmake \
  -DPELLUVIA_WEB_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DPELLUVIA_WERROR=$WERROR ${WEB_CMAKE_ARGS:-} >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$BUILD_WEB_DIR" -j"$(nproc)" "${targets[@]}"
