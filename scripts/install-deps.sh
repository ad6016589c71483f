#!/usr/bin/env bash
# Installs the Debian packages the game, the server and the tests need. Safe to run again.
set -euo pipefail

PKGS=(
  build-essential cmake pkg-config git curl clang libclang-rt-14-dev dpkg-dev
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libvorbis-dev libpng-dev
  libbox2d-dev nlohmann-json3-dev libcurl4-openssl-dev libcpp-httplib-dev
  libsqlite3-dev sqlite3 libpq-dev libssl-dev openssl libnotify-dev libspdlog-dev libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libunistring-dev
  fonts-noto-cjk fonts-noto-core fonts-noto-color-emoji fonts-symbola
  xvfb xauth dbus dbus-x11 dunst libnotify-bin
  xfonts-base
  postgresql nginx wrk
  desktop-file-utils appstream
  tzdata
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The browser version and its tests.
bash "$(dirname "$0")/install-web-deps.sh"
