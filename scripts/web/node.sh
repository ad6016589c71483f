#!/bin/sh
# Runs a program built for node with Debian's emscripten: its runtime (3.1.6) would take node 20's
# built-in fetch for a way to read its .wasm from disk and fail, so fetch is turned off; Debian's
# node finds its own modules only through NODE_PATH.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
exec node --no-experimental-fetch "$@"
