#!/usr/bin/env bash
# Runs fuzz targets over their seed corpora (fuzz/corpus/NAME), keeping what each run finds in
# BUILD/corpus/NAME and any crash in BUILD/crashes/. Exits non-zero when a target fails.
#   fuzz/run.sh [--seconds S | --runs N] [--jobs J] [--seed N] [--build DIR] [NAME...]
# NAME is a target without its fuzz_ prefix; none: every target. --runs N counts executions over
# all J jobs together (each job runs N/J), and the time it took is printed per target. --seed fixes
# libFuzzer's mutations, so the suite's short runs take the same path on every machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="$here/../build/fuzz"
seconds=10 runs="" jobs=1 seed=""
names=()
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --jobs) jobs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) names+=("$1"); shift ;;
  esac
done
ALL=(reply picture picture_cache date_string iso_time server_input request_head reminder_book line_break script prefs collect
  push_schedule)
[ ${#names[@]} -eq 0 ] && names=("${ALL[@]}")

# The longest input each target takes.
max_len() {
  case $1 in
    picture) echo 65536 ;;
    prefs) echo 16384 ;;
    picture_cache) echo 512 ;;
    reply|http_reply|reminder_book|script) echo 4096 ;;
    collect) echo 17000 ;;
    push_schedule) echo 8192 ;;
    *) echo 1024 ;;
  esac
}

failed=0
for name in "${names[@]}"; do
  bin="$build/fuzz_$name"
  [ -x "$bin" ] || { echo "fuzz: $bin is not built" >&2; failed=1; continue; }
  corpus="$build/corpus/$name"
  mkdir -p "$corpus" "$build/crashes" "$build/logs"
  args=(-max_len="$(max_len "$name")" -artifact_prefix="$build/crashes/$name-" -print_final_stats=1)
  [ -f "$here/$name.dict" ] && args+=(-dict="$here/$name.dict")
  [ -n "$seed" ] && args+=(-seed="$seed")
  if [ -n "$runs" ]; then
    per=$(( (runs + jobs - 1) / jobs ))
    args+=(-runs="$per")
  else
    args+=(-max_total_time="$seconds")
  fi
  [ "$jobs" -gt 1 ] && args+=(-jobs="$jobs" -workers="$jobs")
  start=$(date +%s%N)
  log="$build/logs/$name.log"
  if (cd "$build/logs" && "$bin" "${args[@]}" "$corpus" "$here/corpus/$name") >"$log" 2>&1; then
    status=ok
  else
    status=FAILED
    failed=1
  fi
  took=$(( ($(date +%s%N) - start) / 1000000 ))
  # With jobs, their logs are appended to the first one's when they end.
  execs=$({ grep -ho 'stat::number_of_executed_units: *[0-9]*' "$log" 2>/dev/null || true; } |
    awk '{s += $2} END {print s + 0}')
  printf 'fuzz_%-14s %-6s %12s executions in %6d.%03d s\n' "$name" "$status" "$execs" $((took / 1000)) $((took % 1000))
  [ "$status" = ok ] || tail -40 "$log" >&2
  rm -f "$build"/logs/fuzz-*.log
done
exit $failed
