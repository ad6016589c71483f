#!/usr/bin/env bash
# Downloads the Debian source packages of scripts/web/packages.sh into the library cache (once).
# Needs a deb-src entry for the archive (scripts/install-web-deps.sh adds it).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/web/packages.sh
mkdir -p "$WEB_SOURCES_DIR"
missing=()
for entry in "${WEB_SOURCE_PACKAGES[@]}"; do
  [ -f "$WEB_SOURCES_DIR/$(web_dsc_name "$entry")" ] || missing+=("$entry")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "fetching Debian sources: ${missing[*]}"
cd "$WEB_SOURCES_DIR"
# As root apt cannot hand the download to its sandbox user in a folder it does not own; say nothing of it.
apt-get source -qq --download-only "${missing[@]}" 2> >(grep -v "unsandboxed as root" >&2)
