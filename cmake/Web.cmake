# The browser build: emscripten's toolchain, the libraries scripts/web-deps
# built (NM_WEB_DEPS, the folder it prints), and only the app's page.
# scripts/web-build sets it all up:
#   scripts/web-build            # -> build-web/site/
# The desktop, JNI, service, test, benchmark and fuzz targets are not made
# here: they need the host's libraries (and the service its own server).
if(NOT NM_WEB_DEPS OR NOT EXISTS "${NM_WEB_DEPS}/.complete")
  message(FATAL_ERROR "NM_WEB_DEPS must name the folder scripts/web-deps printed")
endif()

set(NM_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(NM_ASSETS_DIR "${CMAKE_SOURCE_DIR}/assets")

function(nm_web_library name lib)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${NM_WEB_DEPS}/lib/${lib}"
    INTERFACE_INCLUDE_DIRECTORIES "${NM_WEB_DEPS}/include;${ARGN}")
endfunction()
nm_web_library(SDL2::SDL2 libSDL2.a "${NM_WEB_DEPS}/include/SDL2")
nm_web_library(nm_freetype libfreetype.a "${NM_WEB_DEPS}/include/freetype2")
nm_web_library(SDL2_ttf::SDL2_ttf libSDL2_ttf.a "${NM_WEB_DEPS}/include/SDL2")
set_target_properties(SDL2_ttf::SDL2_ttf PROPERTIES INTERFACE_LINK_LIBRARIES "nm_freetype;SDL2::SDL2")
nm_web_library(SQLite::SQLite3 libsqlite3.a)
nm_web_library(nm_zlib libz.a)
nm_web_library(PNG::PNG libpng16.a)
set_target_properties(PNG::PNG PROPERTIES INTERFACE_LINK_LIBRARIES nm_zlib)
nm_web_library(JPEG::JPEG libjpeg.a)
nm_web_library(PkgConfig::DEFLATE libdeflate.a)
nm_web_library(PkgConfig::SODIUM libsodium.a)

add_subdirectory(src)
add_subdirectory(bench/web)
