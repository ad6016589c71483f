# cmake -DBUILD_DIR=... -DPREFIX=... -DBINDIR=bin -DDATADIR=share [-DDESKTOP_FILE_VALIDATE=...]
#       [-DAPPSTREAMCLI=...] -P CheckInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${rc}")
endif()

set(expected
  ${BINDIR}/pelluvia
  ${DATADIR}/applications/pelluvia.desktop
  ${DATADIR}/metainfo/io.pelluvia.Pelluvia.metainfo.xml
  ${DATADIR}/icons/hicolor/256x256/apps/pelluvia.png
  ${DATADIR}/icons/hicolor/48x48/apps/pelluvia.png
  ${DATADIR}/pelluvia/assets/Sprites/background.png
  ${DATADIR}/pelluvia/assets/Audio)
if(EXISTS ${BUILD_DIR}/server/pelluvia-server)
  list(APPEND expected ${BINDIR}/pelluvia-server)
endif()
foreach(f IN LISTS expected)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# The window class the game sets must be the one the menu entry names, or the desktop cannot tie
# the running window to its entry.
file(STRINGS ${PREFIX}/${DATADIR}/applications/pelluvia.desktop wmclass REGEX "^StartupWMClass=")
if(NOT wmclass STREQUAL "StartupWMClass=pelluvia")
  message(FATAL_ERROR "desktop entry window class: ${wmclass}")
endif()

if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/${DATADIR}/applications/pelluvia.desktop RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installed desktop entry does not validate")
  endif()
endif()
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${PREFIX}/${DATADIR}/metainfo/io.pelluvia.Pelluvia.metainfo.xml
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installed metainfo does not validate")
  endif()
endif()
file(REMOVE_RECURSE ${PREFIX})
