# The game for WebAssembly: the headless driver for node (tests compare it with the native one)
# and the game for the browser (the page, its .wasm, its .data of assets and fonts, the service
# worker and the manifest). The C libraries come from scripts/web/build-libs.sh (PELLUVIA_WEB_PREFIX).
set(PELLUVIA_WEB_PREFIX "" CACHE PATH "Where scripts/web/build-libs.sh installed the libraries")

find_package(Threads REQUIRED)  # harfbuzz names it; without -pthread it is empty
find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_image REQUIRED CONFIG)
find_package(box2d REQUIRED CONFIG)
find_package(Vorbis REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)
find_path(UNISTRING_INCLUDE_DIR unigbrk.h REQUIRED)
find_library(UNISTRING_LIBRARY unistring REQUIRED)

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
# The link runs Debian's node on emscripten's scripts, which find their modules only through
# NODE_PATH: set here too, so a plain `cmake --build build-web` links as scripts/build-web.sh does.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

list(FILTER PELLUVIA_SOURCES EXCLUDE REGEX "/src/platform/desktop/")
# The window's game names these (the player's Pictures folder, the second-launch listener, the
# share without a sheet the headless driver uses); in the browser it is given a folder of its
# own, listens for nothing and shares through the page.
list(APPEND PELLUVIA_SOURCES ${CMAKE_SOURCE_DIR}/src/platform/desktop/PicturesFolder.cpp
     ${CMAKE_SOURCE_DIR}/src/platform/desktop/ComeForward.cpp ${CMAKE_SOURCE_DIR}/src/platform/desktop/DesktopShare.cpp)
# The browser has its own HTTP client and batch sender (web/FetchClient, web/BrowserBatchSender);
# the page owns its sockets and TLS.
list(FILTER PELLUVIA_SOURCES EXCLUDE REGEX "/src/platform/http/(Curl[^/]*|BatchSender|SocketClient|Connection|TlsLibrary|TrustFolder|ProxySettings|ReplyParser|Url)\\.cpp$")
list(FILTER PELLUVIA_SOURCES EXCLUDE REGEX "/src/platform/sdl/(VorbisLibrary|DesktopSystem)\\.cpp$")

add_library(pelluvia_rules STATIC ${PELLUVIA_RULES_SOURCES})
target_include_directories(pelluvia_rules PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(pelluvia_rules SYSTEM PUBLIC ${CMAKE_SOURCE_DIR}/cmake/web/include ${PELLUVIA_WEB_HEADERS})
target_include_directories(pelluvia_rules PRIVATE ${UNISTRING_INCLUDE_DIR})
target_link_libraries(pelluvia_rules PRIVATE ${UNISTRING_LIBRARY})
target_compile_definitions(pelluvia_rules PUBLIC FMT_HEADER_ONLY=1)
target_compile_options(pelluvia_rules PUBLIC ${PELLUVIA_WEB_COMPILE})

add_library(pelluvia_game STATIC ${PELLUVIA_SOURCES})
set_source_files_properties(src/platform/PortableMath.cpp PROPERTIES COMPILE_OPTIONS -ffp-contract=off)
target_include_directories(pelluvia_game PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(pelluvia_game PUBLIC
  PELLUVIA_SOURCE_ASSET_DIR="${PELLUVIA_ASSET_DIR}" PELLUVIA_INSTALLED_ASSET_DIR="/assets")
target_link_libraries(pelluvia_game PUBLIC
  pelluvia_rules SDL2_ttf::SDL2_ttf-static SDL2_image::SDL2_image-static
  Vorbis::vorbisfile Vorbis::vorbis SDL2::SDL2-static box2d::box2d SQLite::SQLite3)
target_include_directories(pelluvia_game PRIVATE ${UNISTRING_INCLUDE_DIR})
target_link_libraries(pelluvia_game PRIVATE ${UNISTRING_LIBRARY})
target_link_options(pelluvia_game PUBLIC ${PELLUVIA_WEB_LINK})

# The headless driver under node, on the host's files (data folder, scripts, pictures, assets, fonts).
add_executable(pelluvia-headless src/main.cpp)
target_link_libraries(pelluvia-headless PRIVATE pelluvia_game)
target_link_options(pelluvia-headless PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sEXIT_RUNTIME=1 -sFETCH=1)

# The game for the browser: build-web/web/ is what pelluvia-server serves under /play/ (the page,
# its .js, .wasm and .data, the service worker, the manifest, icons and the fonts fetched later),
# each file with .gz and .br beside it.
set(PELLUVIA_WEB_OUT "${CMAKE_BINARY_DIR}/web")
set(PELLUVIA_PAGE "${CMAKE_SOURCE_DIR}/src/platform/web/page")
set(PELLUVIA_PAGE_SCRIPTS module.js ime.js reminders.js fonts.js)
find_program(PELLUVIA_HOST_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)  # with Debian's fonttools
set(PELLUVIA_CJK_DIR "/usr/share/fonts/opentype/noto" CACHE PATH "Where fonts-noto-cjk's collections are")
set(PELLUVIA_FALLBACK_FONT_DIR "/usr/share/fonts/truetype" CACHE PATH "Where the font chain's faces are")

file(GLOB_RECURSE PELLUVIA_TEXT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp ${CMAKE_SOURCE_DIR}/src/*.h)
set(PELLUVIA_CHARS "${CMAKE_BINARY_DIR}/fonts/game-characters.txt")
add_custom_command(OUTPUT ${PELLUVIA_CHARS}
  COMMAND ${PELLUVIA_HOST_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/game-characters.py ${PELLUVIA_CHARS}
          ${CMAKE_SOURCE_DIR}/src
  DEPENDS ${PELLUVIA_TEXT_SOURCES} ${CMAKE_SOURCE_DIR}/tools/web/game-characters.py
  COMMENT "Characters of the game's texts")
set(PELLUVIA_PRELOAD_FONTS "${CMAKE_BINARY_DIR}/preload/fonts")
set(PELLUVIA_WEB_FONT_FILES)
foreach(weight Regular Bold)
  set(collection "${PELLUVIA_CJK_DIR}/NotoSansCJK-${weight}.ttc")
  add_custom_command(OUTPUT ${PELLUVIA_PRELOAD_FONTS}/NotoSansCJK-${weight}-subset.otf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLUVIA_PRELOAD_FONTS}
    COMMAND ${PELLUVIA_HOST_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/font-subset.py ${collection}
            ${PELLUVIA_PRELOAD_FONTS}/NotoSansCJK-${weight}-subset.otf ${PELLUVIA_CHARS}
    DEPENDS ${PELLUVIA_CHARS} ${collection} ${CMAKE_SOURCE_DIR}/tools/web/font-subset.py
    COMMENT "The ${weight} CJK face cut to the game's texts")
  add_custom_command(OUTPUT ${PELLUVIA_WEB_OUT}/fonts/NotoSansCJK-${weight}.otf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLUVIA_WEB_OUT}/fonts
    COMMAND ${PELLUVIA_HOST_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/font-subset.py ${collection}
            ${PELLUVIA_WEB_OUT}/fonts/NotoSansCJK-${weight}.otf
    DEPENDS ${collection} ${CMAKE_SOURCE_DIR}/tools/web/font-subset.py
    COMMENT "The whole ${weight} CJK face, fetched later")
  list(APPEND PELLUVIA_WEB_FONT_FILES ${PELLUVIA_PRELOAD_FONTS}/NotoSansCJK-${weight}-subset.otf
       ${PELLUVIA_WEB_OUT}/fonts/NotoSansCJK-${weight}.otf)
endforeach()
add_custom_command(OUTPUT ${PELLUVIA_WEB_OUT}/fonts/fallback/list.json
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLUVIA_WEB_OUT}/fonts/fallback
  COMMAND ${PELLUVIA_HOST_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/fallback-fonts.py
          ${CMAKE_SOURCE_DIR}/src/platform/render/FontLibrary.cpp ${PELLUVIA_FALLBACK_FONT_DIR}
          ${PELLUVIA_WEB_OUT}/fonts/fallback
  DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/render/FontLibrary.cpp ${CMAKE_SOURCE_DIR}/tools/web/fallback-fonts.py
  COMMENT "The font chain's faces, fetched when a character needs one")
add_custom_target(pelluvia_web_fonts DEPENDS ${PELLUVIA_WEB_FONT_FILES} ${PELLUVIA_WEB_OUT}/fonts/fallback/list.json)

add_executable(pelluvia-web src/main_web.cpp)
target_link_libraries(pelluvia-web PRIVATE pelluvia_game)
set_target_properties(pelluvia-web PROPERTIES OUTPUT_NAME pelluvia SUFFIX .html RUNTIME_OUTPUT_DIRECTORY ${PELLUVIA_WEB_OUT})
set(page_scripts)
foreach(script ${PELLUVIA_PAGE_SCRIPTS})
  list(APPEND page_scripts "SHELL:--pre-js ${PELLUVIA_PAGE}/${script}")
  set_property(TARGET pelluvia-web APPEND PROPERTY LINK_DEPENDS ${PELLUVIA_PAGE}/${script})
endforeach()
set_property(TARGET pelluvia-web APPEND PROPERTY LINK_DEPENDS ${PELLUVIA_PAGE}/shell.html)
target_link_options(pelluvia-web PRIVATE
  -sENVIRONMENT=web -sFETCH=1 -lidbfs.js
  # Debian's HTML minifier crashes on the shell page; SDL's audio and its callbacks need the
  # library functions listed in the file (their names begin with $, kept from the shell there).
  -sMINIFY_HTML=0 -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web/library-functions.json
  "SHELL:--shell-file ${PELLUVIA_PAGE}/shell.html" ${page_scripts}
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets" "SHELL:--preload-file ${PELLUVIA_PRELOAD_FONTS}@/fonts")
add_dependencies(pelluvia-web pelluvia_web_fonts)
add_custom_command(TARGET pelluvia-web POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E rename ${PELLUVIA_WEB_OUT}/pelluvia.html ${PELLUVIA_WEB_OUT}/index.html
  COMMAND ${CMAKE_COMMAND} -E copy ${PELLUVIA_PAGE}/sw.js ${PELLUVIA_PAGE}/manifest.webmanifest ${PELLUVIA_WEB_OUT}/
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PELLUVIA_WEB_OUT}/icons
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/icons/hicolor/64x64/apps/pelluvia.png ${PELLUVIA_WEB_OUT}/icons/pelluvia-64.png
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/icons/hicolor/192x192/apps/pelluvia.png ${PELLUVIA_WEB_OUT}/icons/pelluvia-192.png
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/assets/icons/hicolor/512x512/apps/pelluvia.png ${PELLUVIA_WEB_OUT}/icons/pelluvia-512.png
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/web/compress.sh ${PELLUVIA_WEB_OUT}
  COMMENT "The page, its service worker, manifest and icons, compressed")
