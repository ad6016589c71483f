# The C libraries the browser build needs, as Debian 12 source packages, in build order.
# Versions are pinned: the archive keeps these, while a security update's newer source may not
# be served by every mirror (zlib's and libpng's were not when this was written). The cache of
# built libraries is keyed by them.
# shellcheck shell=bash
WEB_SOURCE_PACKAGES=(
  "zlib=1:1.2.13.dfsg-1"
  "libpng1.6=1.6.39-2+deb12u5"
  "libogg=1.3.5-3"
  "libvorbis=1.3.7-1"
  "freetype=2.12.1+dfsg-5+deb12u4"
  "harfbuzz=6.0.0+dfsg-3"
  "libsdl2=2.26.5+dfsg-1"
  "libsdl2-ttf=2.20.1+dfsg-2"
  "libsdl2-image=2.6.3+dfsg-1"
  "box2d=2.4.1-3"
  "sqlite3=3.40.1-2+deb12u2"
  "libunistring=1.0-2"
)

# Where fetched sources and built libraries are kept between builds.
WEB_LIBS_DIR=${WEB_LIBS_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/pelluvia/web-libs}
WEB_SOURCES_DIR="$WEB_LIBS_DIR/sources"

# The .dsc file name of a "name=version" entry (the epoch is not part of file names).
web_dsc_name() {
  local name=${1%%=*} version=${1#*=}
  echo "${name}_${version#*:}.dsc"
}
