#!/usr/bin/env bash
# The headless driver built for WebAssembly, run under node, prints exactly what the native one
# prints for the same seeded scripts: random draws, the creature's swim, time zones, texts and
# the store all agree byte for byte. Each script names its flags on a "# args:" line. Neither
# reaches a server: both are pointed at a closed loopback port.
# usage: headless-matches-native.sh NATIVE_BINARY WEB_BUILD_DIR SCRIPT_DIR
set -euo pipefail
native=$1
web=$2/pelluvia-headless.js
scripts=$3
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$web" ]; then
  echo "no browser build in $2 (scripts/build-web.sh makes it)"
  # scripts/test.sh builds it and asks for these tests: there it is a failure, never a skip.
  [ "${PELLUVIA_WEB_TESTS:-}" = required ] && exit 1
  echo "skipped"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for script in "$scripts"/*.txt; do
  name=$(basename "$script" .txt)
  read -r -a args <<<"$(sed -n 's/^# args: //p' "$script")"
  common=(--headless "${args[@]}" --server http://127.0.0.1:9/)
  "$native" "${common[@]}" --data "$work/$name-native" "$script" >"$work/$name.native" 2>"$work/$name.native.err" ||
    { echo "$name: the native driver failed"; cat "$work/$name.native.err"; failed=1; continue; }
  "$here/../../scripts/web/node.sh" "$web" "${common[@]}" --data "$work/$name-web" "$script" >"$work/$name.web" \
    2>"$work/$name.web.err" || { echo "$name: the WebAssembly driver failed"; cat "$work/$name.web.err"; failed=1; continue; }
  if cmp -s "$work/$name.native" "$work/$name.web"; then
    echo "$name: $(wc -l <"$work/$name.native") lines, the same"
  else
    echo "$name: the outputs differ; first difference:"
    diff "$work/$name.native" "$work/$name.web" | head -4 | cut -c1-400
    failed=1
  fi
done
exit $failed
