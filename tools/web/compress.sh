#!/bin/sh
# Writes FILE.gz and FILE.br beside every file of the browser build worth compressing (what is
# already compressed, the pictures, is left alone), for the server to send to browsers that take
# them. Only files newer than their compressed copies are done again.
set -eu
find "$1" -type f \( -name '*.html' -o -name '*.js' -o -name '*.wasm' -o -name '*.data' -o -name '*.json' \
  -o -name '*.webmanifest' -o -name '*.otf' -o -name '*.ttf' \) | while read -r f; do
  [ "$f.gz" -nt "$f" ] || gzip -9 -n -k -f "$f"
  [ "$f.br" -nt "$f" ] || brotli -q 11 -k -f "$f"
done
