#!/usr/bin/env bash
# Builds every fuzz target with clang into DIR (default build/fuzz): first the picture decoders'
# libraries instrumented from Debian's sources (build-picture-libs.sh, cached), falling back to
# the system's when their sources cannot be had, with a warning.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-$here/../build/fuzz}
libs=""
if libs=$(bash "$here/build-picture-libs.sh" | tail -1) && [ -f "$libs/.done" ]; then
  :
else
  echo "fuzz/build.sh: WARNING: no instrumented picture libraries; the picture targets see only our code" >&2
  libs=""
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$dir" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPELLUVIA_FUZZ_LIBS="$libs" \
  "${launcher[@]}" >/dev/null
cmake --build "$dir" -j"${JOBS:-8}"
