#!/usr/bin/env bash
# Builds the picture decoders' libraries instrumented for the picture fuzz targets, from Debian's
# source packages of the versions installed: zlib, libpng, libjpeg-turbo and SDL2_image (PNG and
# JPEG only, as the game decodes), static, with clang's fuzzer coverage and AddressSanitizer.
# Cached by those versions and the compiler's: a second run prints the same prefix at once.
# Prints the install prefix on its last line. Needs deb-src entries (added from the deb ones when
# there are none) and dpkg-dev.
set -euo pipefail
CACHE=${PELLUVIA_FUZZ_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pelluvia/fuzz-libs}
JOBS=${JOBS:-8}
# binary package -> the source package it comes from
PACKAGES=(zlib1g-dev libpng-dev libjpeg62-turbo-dev libsdl2-image-dev)

key="$(clang --version | sed -n 1p)"
for p in "${PACKAGES[@]}"; do key+=" $(dpkg-query -W -f='${source:Package}=${source:Version}' "$p")"; done
key+=" asan+fuzzer 1"
prefix="$CACHE/$(printf '%s' "$key" | sha256sum | cut -c1-16)"
if [ -f "$prefix/.done" ]; then
  echo "$prefix"
  exit 0
fi

log() { echo "build-picture-libs: $*" >&2; }
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  log "adding deb-src entries beside the configured deb ones"
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    grep -q '^Types:.*\bdeb\b' "$f" || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" | $SUDO tee "/etc/apt/sources.list.d/pelluvia-deb-src-$(basename "$f")" >/dev/null
  done
  if [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/pelluvia-deb-src.list >/dev/null
  fi
  $SUDO apt-get update -qq
fi

work="$prefix.work"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
cd "$work"
# The installed version's source, else the newest the index offers that can be fetched.
fetch() {
  local name=$1 installed=$2 v
  for v in "$installed" $(apt-cache showsrc "$name" | sed -n 's/^Version: //p' | sort -rV); do
    if apt-get source -qq "$name=$v" >/dev/null 2>>apt.err; then
      log "fetched $name $v"
      return 0
    fi
  done
  log "cannot fetch the source of $name (see $work/apt.err)"
  return 1
}
for p in "${PACKAGES[@]}"; do
  fetch "$(dpkg-query -W -f='${source:Package}' "$p")" "$(dpkg-query -W -f='${source:Version}' "$p")"
done

export CC=clang CXX=clang++
FLAGS="-fsanitize=address,fuzzer-no-link -fno-omit-frame-pointer -g -O1"
export CFLAGS="$FLAGS" CXXFLAGS="$FLAGS" LDFLAGS="-fsanitize=address"
cmake_lib() {  # source dir, options...
  local dir=$1
  shift
  cmake -S "$dir" -B "$dir/build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >/dev/null
  cmake --build "$dir/build" -j"$JOBS" >/dev/null
  cmake --install "$dir/build" >/dev/null
}

log "zlib"
(cd zlib-*/ && ./configure --static --prefix="$prefix" >/dev/null && make -j"$JOBS" libz.a >/dev/null &&
  make install >/dev/null)
log "libpng"
cmake_lib "$(ls -d libpng1.6-*/)" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DZLIB_ROOT="$prefix"
log "libjpeg-turbo"
cmake_lib "$(ls -d libjpeg-turbo-*/)" -DENABLE_SHARED=OFF -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
log "SDL2_image"
image_off=()
for f in AVIF BMP GIF JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do image_off+=("-DSDL2IMAGE_$f=OFF"); done
cmake_lib "$(ls -d libsdl2-image-*/)" -DBUILD_SHARED_LIBS=OFF -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
  -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  "${image_off[@]}"

cd /
rm -rf "$work"
touch "$prefix/.done"
log "built into $prefix"
echo "$prefix"
