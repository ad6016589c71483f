#!/usr/bin/env bash
# Measures the game's window against the bare SDL2 program under Xvfb: CPU while running (the
# creature swimming), start-up to the first frame, and CPU while minimised.
# Usage: bench/window/measure.sh [BUILD_DIR]   (builds pelluvia, bare_window and window_tool first)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BUILD=${1:-$ROOT/build}
SECONDS_MEASURED=${SECONDS_MEASURED:-10}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
cmake --build "$BUILD" --target pelluvia bare_window window_tool -j"$(nproc)" >/dev/null || echo "(build failed: measuring the binaries already built)"
GAME=$BUILD/pelluvia BARE=$BUILD/bench/window/bare_window TOOL=$BUILD/bench/window/window_tool
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
TICK=$(getconf CLK_TCK)

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU use of PID over SECONDS_MEASURED seconds, in percent of one core.
cpu_percent() {
  local a b
  a=$(cpu_ticks "$1"); sleep "$SECONDS_MEASURED"; b=$(cpu_ticks "$1")
  awk -v d=$((b - a)) -v t="$TICK" -v s="$SECONDS_MEASURED" 'BEGIN { printf "%.1f", 100 * d / t / s }'
}
rss_mb() { awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }
# Milliseconds from launch to the first frame on screen, one run.
startup_once() {
  local t0 line pid
  t0=$(date +%s%N)
  PELLUVIA_FIRST_FRAME_REPORT=1 "$@" 2>"$WORK/start.err" >/dev/null &
  pid=$!
  for _ in $(seq 200); do grep -q first-frame "$WORK/start.err" 2>/dev/null && break; sleep 0.01; done
  line=$(grep first-frame "$WORK/start.err" | head -1 | awk '{print $2}')
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true
  echo $(( (line - t0) / 1000000 ))
}
median() { sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

# The game answers its first-launch dialogs, then the creature swims for a while.
printf 'run 2\nanswer yes\nrun 1\nanswer yes\nrun 600\n' > "$WORK/swim.txt"
game_args() { echo --lang ja --data "$WORK/data-$1" --script "$WORK/swim.txt"; }

echo "renderer: software (default without a GPU); output 405x720 window points"
"$BARE" "$ROOT/assets" >/dev/null 2>&1 & BP=$!
sleep 3; BARE_CPU=$(cpu_percent $BP); BARE_RSS=$(rss_mb $BP); kill $BP; wait $BP 2>/dev/null || true
"$GAME" $(game_args cpu) >/dev/null 2>&1 & GP=$!
sleep 5; GAME_CPU=$(cpu_percent $GP); GAME_RSS=$(rss_mb $GP); kill $GP; wait $GP 2>/dev/null || true
echo "CPU running:   bare ${BARE_CPU}% (${BARE_RSS} MB)   game ${GAME_CPU}% (${GAME_RSS} MB)   ratio $(awk -v a="$GAME_CPU" -v b="$BARE_CPU" 'BEGIN{printf "%.2f", a/b}')"

"$BARE" "$ROOT/assets" --gl >/dev/null 2>&1 & BP=$!
sleep 3; GL_CPU=$(cpu_percent $BP); GL_RSS=$(rss_mb $BP); kill $BP; wait $BP 2>/dev/null || true
"$GAME" $(game_args gl) --renderer accelerated >/dev/null 2>&1 & GP=$!
sleep 5; GGL_CPU=$(cpu_percent $GP); GGL_RSS=$(rss_mb $GP); kill $GP; wait $GP 2>/dev/null || true
echo "GL path:       bare ${GL_CPU}% (${GL_RSS} MB)   game ${GGL_CPU}% (${GGL_RSS} MB)"

# Taken in turns, so a change in the machine's load falls on both; the game's first launch (the
# one that decodes its pictures for the later ones) is not counted.
STARTS=${STARTS:-15}
startup_once "$GAME" --lang ja --data "$WORK/data-start" >/dev/null
: >"$WORK/bare.ms"; : >"$WORK/game.ms"
for _ in $(seq "$STARTS"); do
  startup_once "$BARE" "$ROOT/assets" >>"$WORK/bare.ms"
  startup_once "$GAME" --lang ja --data "$WORK/data-start" >>"$WORK/game.ms"
done
BS=$(median <"$WORK/bare.ms"); GS=$(median <"$WORK/game.ms")
echo "start-up to first frame (median of $STARTS, taken in turns): bare ${BS} ms   game ${GS} ms   ratio $(awk -v a="$GS" -v b="$BS" 'BEGIN{printf "%.2f", a/b}')"

"$GAME" --lang ja --data "$WORK/data-min" >/dev/null 2>&1 & GP=$!
sleep 4
"$TOOL" hide pelluvia
sleep 2; MIN_CPU=$(cpu_percent $GP)
"$TOOL" show pelluvia
sleep 1; kill $GP; wait $GP 2>/dev/null || true
echo "CPU minimised (window unmapped): game ${MIN_CPU}%"
