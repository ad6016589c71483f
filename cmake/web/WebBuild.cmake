# The game for WebAssembly: the headless driver for node (tests compare it with the native one)
# and the game for the browser (the page, its .wasm, its .data of assets and fonts, the service
# worker and the manifest). The C libraries come from scripts/web/build-libs.sh (PELLUVIA_WEB_PREFIX).
set(PELLUVIA_WEB_PREFIX "" CACHE PATH "Where scripts/web/build-libs.sh installed the libraries")

find_package(Threads REQUIRED)  # harfbuzz names it; without -pthread it is empty
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)

# Header-only libraries straight from Debian's packages: a folder of links to just their headers,
# so the host's other headers never reach the cross compiler.
set(PELLUVIA_WEB_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${PELLUVIA_WEB_HEADERS}")
foreach(dir nlohmann CLI spdlog fmt)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps.sh")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${PELLUVIA_WEB_HEADERS}/${dir}" SYMBOLIC)
endforeach()

# Debian's emscripten: libc++ 13 keeps coroutines under <experimental/coroutine> (cmake/web/include
# maps them); symmetric transfer between coroutines needs wasm tail calls once optimised; the
# game catches exceptions (JavaScript-based: the prebuilt libc++ has no native wasm ones).
set(PELLUVIA_WEB_COMPILE -fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
set(PELLUVIA_WEB_LINK -fexceptions -mtail-call -sALLOW_MEMORY_GROWTH=1)

list(FILTER PELLUVIA_SOURCES EXCLUDE REGEX "/src/platform/desktop/")
# The browser has its own HTTP client; a sender thread of its own has no place there.
list(FILTER PELLUVIA_SOURCES EXCLUDE REGEX "/src/platform/http/(Curl[^/]*|BatchSender)\\.cpp$")
list(FILTER PELLUVIA_SOURCES EXCLUDE REGEX "/src/platform/sdl/(MixerLibrary|DesktopSystem)\\.cpp$")

add_library(pelluvia_rules STATIC ${PELLUVIA_RULES_SOURCES})
target_include_directories(pelluvia_rules PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(pelluvia_rules SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/cmake/web/include ${PELLUVIA_WEB_HEADERS})
target_compile_definitions(pelluvia_rules PUBLIC FMT_HEADER_ONLY=1)
target_compile_options(pelluvia_rules PUBLIC ${PELLUVIA_WEB_COMPILE})

add_library(pelluvia_game STATIC ${PELLUVIA_SOURCES})
set_source_files_properties(src/platform/PortableMath.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
target_include_directories(pelluvia_game PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(pelluvia_game PUBLIC
  PELLUVIA_SOURCE_ASSET_DIR="${PELLUVIA_ASSET_DIR}" PELLUVIA_INSTALLED_ASSET_DIR="/assets")
target_link_libraries(pelluvia_game PUBLIC
  pelluvia_rules SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static SDL2_mixer::SDL2_mixer-static
  SDL2::SDL2-static box2d::box2d SQLite::SQLite3)
target_link_options(pelluvia_game PUBLIC ${PELLUVIA_WEB_LINK})

# The headless driver under node, on the host's files (data folder, scripts, pictures, assets, fonts).
add_executable(pelluvia-headless src/main.cpp)
target_link_libraries(pelluvia-headless PRIVATE pelluvia_game)
target_link_options(pelluvia-headless PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sFETCH=1)
