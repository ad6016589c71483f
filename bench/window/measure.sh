#!/usr/bin/env bash
# Measures the game's window against the bare SDL2 program under Xvfb, the two taken in turns so a
# change in the machine's load falls on both: CPU and memory while the creature swims, at a given
# window size and water level, as the ratio game / bare with its range over the runs. With
# --pictures N also the longest frame while each of N pictures of the tank is taken (the picture
# button, from the press to the viewer opening), and with --extras the GL path, start-up to the
# first frame and CPU while minimised.
#
# Usage: bench/window/measure.sh [--size WxH] [--water PERCENT] [--light MODE] [--frames partial|full]
#                                [--days N] [--runs N] [--seconds S] [--pictures N] [--extras] [BUILD_DIR]
#   --size     the window's size in points (default 405x720)
#   --water    the water quality the tank shows while measured (default 100: clean)
#   --light    the light mode, 1 to 4 or off, as the menu's light row steps through them
#              (default: the game's own first mode, 1)
#   --frames   partial: only what changed is drawn and presented (the game's default);
#              full: every frame drawn and presented whole
#   --days     the creature's age in days (default 0: just born; 60 draws it about as wide as
#              the tank's middle)
#   --runs     pairs of runs (default 5), --seconds each run's measured time (default 10)
#   --pictures pictures taken after the runs, 1.5 s apart (default 0: none)
# Builds pelluvia, bare_window and window_tool first.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
SIZE=405x720 WATER=100 LIGHT=1 FRAMES=partial DAYS=0 RUNS=5 SECONDS_MEASURED=10 EXTRAS=0 PICTURES=0 BUILD=$ROOT/build
while [ $# -gt 0 ]; do
  case "$1" in
    --size) SIZE=$2; shift 2 ;;
    --water) WATER=$2; shift 2 ;;
    --light) LIGHT=$2; shift 2 ;;
    --frames) FRAMES=$2; shift 2 ;;
    --days) DAYS=$2; shift 2 ;;
    --runs) RUNS=$2; shift 2 ;;
    --seconds) SECONDS_MEASURED=$2; shift 2 ;;
    --extras) EXTRAS=1; shift ;;
    --pictures) PICTURES=$2; shift 2 ;;
    -h|--help) sed -n '2,21p' "$0"; exit 0 ;;
    -*) echo "measure.sh: unknown option $1" >&2; exit 2 ;;
    *) BUILD=$1; shift ;;
  esac
done
[[ $SIZE =~ ^[0-9]+x[0-9]+$ ]] || { echo "measure.sh: --size wants WxH" >&2; exit 2; }
[[ $WATER =~ ^[0-9]+$ ]] && [ "$WATER" -ge 1 ] && [ "$WATER" -le 100 ] ||
  { echo "measure.sh: --water wants 1 to 100" >&2; exit 2; }
[ "$FRAMES" = partial ] || [ "$FRAMES" = full ] || { echo "measure.sh: --frames wants partial or full" >&2; exit 2; }
[[ $DAYS =~ ^[0-9]+$ ]] || { echo "measure.sh: --days wants a count" >&2; exit 2; }
[[ $PICTURES =~ ^[0-9]+$ ]] || { echo "measure.sh: --pictures wants a count" >&2; exit 2; }
case "$LIGHT" in 1|2|3|4) LIGHT_TYPE=$((LIGHT - 1)) ;; off) LIGHT_TYPE=4 ;;
  *) echo "measure.sh: --light wants 1 to 4 or off" >&2; exit 2 ;; esac
if [ -z "${DISPLAY:-}" ]; then
  W=${SIZE%x*} H=${SIZE#*x}
  exec xvfb-run -a -s "-screen 0 $((W > 1280 ? W : 1280))x$((H > 1024 ? H : 1024))x24" "$0" \
    --size "$SIZE" --water "$WATER" --light "$LIGHT" --frames "$FRAMES" --days "$DAYS" --runs "$RUNS" --seconds "$SECONDS_MEASURED" \
    --pictures "$PICTURES" $([ "$EXTRAS" = 1 ] && echo --extras) "$BUILD"
fi
cmake --build "$BUILD" --target pelluvia bare_window window_tool -j8 >/dev/null || echo "(build failed: measuring the binaries already built)"
GAME=$BUILD/pelluvia BARE=$BUILD/bench/window/bare_window TOOL=$BUILD/bench/window/window_tool
WORK=$(mktemp -d)
# The games measured may start a reminder helper as they close: it goes with their data folders,
# and its autostart entry is written here, not into the operator's own desktop session.
trap 'pkill -f -- "--reminders --data $WORK/" || true; rm -rf "$WORK"' EXIT
export XDG_CONFIG_HOME=$WORK/config
TICK=$(getconf CLK_TCK)
export PELLUVIA_FRAMES=$FRAMES

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# CPU use of PID over SECONDS_MEASURED seconds, in percent of one core.
cpu_percent() {
  local a b
  a=$(cpu_ticks "$1"); sleep "$SECONDS_MEASURED"; b=$(cpu_ticks "$1")
  awk -v d=$((b - a)) -v t="$TICK" -v s="$SECONDS_MEASURED" 'BEGIN { printf "%.1f", 100 * d / t / s }'
}
rss_mb() { awk '/VmRSS/ {printf "%.0f", $2 / 1024}' "/proc/$1/status"; }
median() { sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
range() { sort -g | awk 'NR == 1 {lo = $1} {hi = $1} END {print lo "-" hi}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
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

# The game takes the light mode before its main scene starts, answers its first-launch dialogs,
# lets the water age to the level asked for (the middle of that percent), then the creature swims
# for a while with no dialog open.
{
  printf 'pref int LIGHT_TYPE %d\nrun 2\nanswer yes\nrun 1\nanswer yes\n' "$LIGHT_TYPE"
  [ "$WATER" -lt 100 ] && printf 'clock +%ds\n' $(( (100 - WATER) * 6048 + 3024 ))
  # Born DAYS before now: the first-save date in ticks of 100 ns since 0001-01-01, marked local.
  [ "$DAYS" -gt 0 ] && printf 'pref string firstSaveDate %s\n' \
    "$(awk -v now="$(date +%s)" -v d="$DAYS" 'BEGIN { printf "%.0f", (now - d * 86400) * 1e7 + 621355968000000000 - 2^63 }')"
  printf 'run 600\n'
} > "$WORK/swim.txt"
game_args() { echo --lang ja --size "$SIZE" --data "$WORK/data-$1" --script "$WORK/swim.txt"; }

echo "window ${SIZE}, water ${WATER}%, light ${LIGHT}, creature ${DAYS} days old, software renderer (the default without a GPU), ${FRAMES} frames;" \
     "${RUNS} pairs of ${SECONDS_MEASURED} s runs taken in turns"
: >"$WORK/cpu"; : >"$WORK/rss"
for i in $(seq "$RUNS"); do
  "$BARE" "$ROOT/assets" --size "$SIZE" >/dev/null 2>&1 & BP=$!
  sleep 3; BC=$(cpu_percent $BP); BR=$(rss_mb $BP); kill $BP; wait $BP 2>/dev/null || true
  # shellcheck disable=SC2046
  "$GAME" $(game_args "run$i") >/dev/null 2>&1 & GP=$!
  sleep 12; GC=$(cpu_percent $GP); GR=$(rss_mb $GP); kill $GP; wait $GP 2>/dev/null || true
  echo "run $i: bare ${BC}% ${BR} MB   game ${GC}% ${GR} MB   CPU ratio $(ratio "$GC" "$BC")"
  echo "$(ratio "$GC" "$BC")" >>"$WORK/cpu"; echo "$(ratio "$GR" "$BR")" >>"$WORK/rss"
done
echo "CPU game / bare: median $(median <"$WORK/cpu") (range $(range <"$WORK/cpu"))"
echo "RSS game / bare: median $(median <"$WORK/rss") (range $(range <"$WORK/rss"))"

if [ "$PICTURES" -gt 0 ]; then
  # Each frame's work as the window reports it, and where each picture began (the press) and
  # ended (the copy handed to the viewer, the share's last step).
  {
    printf 'pref int LIGHT_TYPE %d\nrun 2\nanswer yes\nrun 1\nanswer yes\nrun 3\n' "$LIGHT_TYPE"
    for _ in $(seq "$PICTURES"); do printf 'press picture\nrun 1.5\n'; done
  } > "$WORK/pictures.txt"
  PELLUVIA_FRAME_REPORT=1 "$GAME" --lang ja --size "$SIZE" --data "$WORK/data-pictures" --pictures "$WORK/pictures" \
    --script "$WORK/pictures.txt" >"$WORK/pictures.jsonl" 2>"$WORK/frames.txt" || true
  { grep '"state":"PICTURE"' "$WORK/pictures.jsonl" | sed 's/.*"frame":\([0-9]*\).*/start \1/'
    grep '"event":"open_file"' "$WORK/pictures.jsonl" | sed 's/.*"frame":\([0-9]*\).*/end \1/'
    grep '^frame ' "$WORK/frames.txt"; } | awk '
      $1 == "start" { s[++ns] = $2 } $1 == "end" { e[++ne] = $2 } $1 == "frame" { ms[$2] = $3 }
      END {
        for (f in ms) {
          inside = 0
          for (i = 1; i <= ne; ++i) if (f + 0 >= s[i] && f + 0 <= e[i] + 1) inside = 1
          if (inside) { if (ms[f] > capMax) capMax = ms[f]; ++capN } else if (ms[f] > restMax) restMax = ms[f]
        }
        printf "pictures: %d taken, %d frames while taking them, longest %.1f ms (longest other frame %.1f ms)\n",
               ne, capN, capMax, restMax
      }'
fi
[ "$EXTRAS" = 1 ] || exit 0

"$BARE" "$ROOT/assets" --size "$SIZE" --gl >/dev/null 2>&1 & BP=$!
sleep 3; GL_CPU=$(cpu_percent $BP); GL_RSS=$(rss_mb $BP); kill $BP; wait $BP 2>/dev/null || true
# shellcheck disable=SC2046
"$GAME" $(game_args gl) --renderer accelerated >/dev/null 2>&1 & GP=$!
sleep 6; GGL_CPU=$(cpu_percent $GP); GGL_RSS=$(rss_mb $GP); kill $GP; wait $GP 2>/dev/null || true
echo "GL path:       bare ${GL_CPU}% (${GL_RSS} MB)   game ${GGL_CPU}% (${GGL_RSS} MB)"

# The game's first launch (the one that decodes its pictures for the later ones) is not counted.
STARTS=${STARTS:-15}
startup_once "$GAME" --lang ja --size "$SIZE" --data "$WORK/data-start" >/dev/null
: >"$WORK/bare.ms"; : >"$WORK/game.ms"
for _ in $(seq "$STARTS"); do
  startup_once "$BARE" "$ROOT/assets" --size "$SIZE" >>"$WORK/bare.ms"
  startup_once "$GAME" --lang ja --size "$SIZE" --data "$WORK/data-start" >>"$WORK/game.ms"
done
BS=$(median <"$WORK/bare.ms"); GS=$(median <"$WORK/game.ms")
echo "start-up to first frame (median of $STARTS, taken in turns): bare ${BS} ms   game ${GS} ms   ratio $(ratio "$GS" "$BS")"

"$GAME" --lang ja --size "$SIZE" --data "$WORK/data-min" >/dev/null 2>&1 & GP=$!
sleep 4
"$TOOL" hide pelluvia
sleep 2; MIN_CPU=$(cpu_percent $GP)
"$TOOL" show pelluvia
sleep 1; kill $GP; wait $GP 2>/dev/null || true
echo "CPU minimised (window unmapped): game ${MIN_CPU}%"
