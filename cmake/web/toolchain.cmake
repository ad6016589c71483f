# Cross-compiling for the browser with Debian's emscripten. The libraries built by
# scripts/web/build-libs.sh are found under PELLUVIA_WEB_PREFIX (passed on the command line).
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# emcmake's emulator passes a flag node 20 no longer knows; try_run checks (type sizes) need one that works.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../../scripts/web/node.sh" CACHE FILEPATH
    "Runs programs built for the target" FORCE)

if(PELLUVIA_WEB_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${PELLUVIA_WEB_PREFIX}")
  list(PREPEND CMAKE_PREFIX_PATH "${PELLUVIA_WEB_PREFIX}")
  set(ENV{PKG_CONFIG_LIBDIR} "${PELLUVIA_WEB_PREFIX}/lib/pkgconfig:${PELLUVIA_WEB_PREFIX}/share/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
