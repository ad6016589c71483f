#!/usr/bin/env bash
# What the browser version and its tests need, beside scripts/install-deps.sh (which calls this):
# Debian's emscripten, the tools that cut the fonts and compress the files, Chromium for the
# browser test, the Debian sources of the C libraries built for WebAssembly (adding a deb-src
# entry for the archive this machine already uses), and Playwright from npm. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

PKGS=(emscripten ninja-build dpkg-dev tcl python3-fonttools brotli chromium npm)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# node itself may come from elsewhere than Debian (its npm with it): only what is absent is asked for.
command -v npm >/dev/null && missing=("${missing[@]/npm/}")

# Source packages come from the archive the machine installs from: the same entries as deb-src.
deb_src_added=0
if ! apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
  list=/etc/apt/sources.list.d/pelluvia-deb-src.sources
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && [ "$f" != "$list" ] && grep -q 'debian' "$f" && sed 's/^Types: deb$/Types: deb-src/' "$f"
  done | $SUDO tee "$list.new" >/dev/null
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^deb [^[]*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/pelluvia-deb-src.list >/dev/null || true
  fi
  if [ -s "$list.new" ]; then $SUDO mv "$list.new" "$list"; else $SUDO rm -f "$list.new"; fi
  deb_src_added=1
fi

wanted=()
for p in "${missing[@]}"; do [ -n "$p" ] && wanted+=("$p"); done
if [ ${#wanted[@]} -gt 0 ] || [ "$deb_src_added" = 1 ]; then
  $SUDO apt-get update -qq
fi
if [ ${#wanted[@]} -gt 0 ]; then
  echo "installing: ${wanted[*]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${wanted[@]}"
fi

bash scripts/web/fetch-sources.sh
# Playwright drives Debian's Chromium; it never downloads a browser of its own.
if [ ! -d tests/web/node_modules/playwright-core ]; then
  PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
fi
