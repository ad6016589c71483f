#!/bin/sh
# Writes FILE.gz and FILE.br beside every file of the browser build worth compressing, for the
# server to send to browsers that take them; only files newer than their copies are done again.
# The module and the page get brotli's best; the fonts a quicker level (they are big, and CFF
# outlines gain little from the last levels); the asset package, whose pictures and sounds are
# compressed already, only gzip.
set -eu
find "$1" -type f \( -name '*.html' -o -name '*.js' -o -name '*.wasm' -o -name '*.data' -o -name '*.json' \
  -o -name '*.webmanifest' -o -name '*.otf' -o -name '*.ttf' \) | while read -r f; do
  [ "$f.gz" -nt "$f" ] || gzip -9 -n -k -f "$f"
  case "$f" in
    *.data) continue ;;
    *.otf | *.ttf) quality=9 ;;
    *) quality=11 ;;
  esac
  [ "$f.br" -nt "$f" ] || brotli -q "$quality" -k -f "$f"
done
