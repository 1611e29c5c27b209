# Finds the Debian-packaged libraries the project calls (scripts/install-deps installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(INIH REQUIRED IMPORTED_TARGET inih)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(Protobuf REQUIRED)
find_package(pugixml REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(CLI11 QUIET)
find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)
find_package(SDL2_image REQUIRED)
find_package(SDL2_mixer REQUIRED)
# Dear ImGui 1.86 (libimgui-dev): the library, and the SDL-renderer backend it ships only as example source.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
find_path(VANTRA_IMGUI_BACKENDS_DIR imgui_impl_sdlrenderer.h PATHS ${IMGUI_INCLUDE_DIRS}
  PATH_SUFFIXES backends NO_DEFAULT_PATH)
find_file(VANTRA_IMGUI_SDLRENDERER_SOURCE imgui_impl_sdlrenderer.cpp
  PATHS /usr/share/doc/libimgui-dev/examples/backends NO_DEFAULT_PATH)
if(NOT VANTRA_IMGUI_BACKENDS_DIR OR NOT VANTRA_IMGUI_SDLRENDERER_SOURCE)
  message(FATAL_ERROR "Dear ImGui's SDL-renderer backend was not found: it comes with libimgui-dev as "
    "imgui_impl_sdlrenderer.cpp among the package's examples (and its header among the backends). "
    "Install the package with scripts/install-deps; a system that leaves out documentation files "
    "(dpkg path-exclude of /usr/share/doc) must keep /usr/share/doc/libimgui-dev/examples/backends.")
endif()
# The interface font: WQY Micro Hei (fonts-wqy-microhei) carries the Chinese glyphs of the shell's texts.
find_file(VANTRA_UI_FONT wqy-microhei.ttc PATHS /usr/share/fonts/truetype/wqy NO_DEFAULT_PATH REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark QUIET)

# lua-cjson ships only a static archive and a header for LuaJIT's 5.1 API.
find_library(LUA_CJSON_LIB NAMES lua5.1-cjson REQUIRED)
add_library(vantra_cjson INTERFACE)
target_link_libraries(vantra_cjson INTERFACE ${LUA_CJSON_LIB})
target_include_directories(vantra_cjson INTERFACE /usr/include/lua5.1)

# Standalone Asio is header-only.
add_library(vantra_asio INTERFACE)
# Whether Asio uses std::aligned_alloc depends on a libstdc++ macro being defined before Asio's own config
# is read, so it varies with include order between files; handler memory allocated in one file and freed in
# another then mismatches (AddressSanitizer reports it). One choice for every file.
target_compile_definitions(vantra_asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED ASIO_DISABLE_STD_ALIGNED_ALLOC)
target_link_libraries(vantra_asio INTERFACE Threads::Threads)
# Debian builds cpp-httplib as a shared library; its pkg-config flags carry the feature macros the
# library was built with, which the header's class layouts depend on.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
add_library(vantra_httplib INTERFACE)
target_link_libraries(vantra_httplib INTERFACE PkgConfig::HTTPLIB Threads::Threads)
