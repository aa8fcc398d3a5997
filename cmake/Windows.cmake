# The Windows build (MinGW-w64, cmake/mingw-w64-x86_64.cmake): the static libraries
# scripts/windows-deps.sh built from Debian's source packages, header-only Debian packages through
# links (the system's /usr/include as a whole must not reach the Windows compiler), the tests run
# under Wine, and the flags every target shares.
set(GD_WINDOWS_PREFIX ${CMAKE_SOURCE_DIR}/build/windows-deps/prefix CACHE PATH "Libraries built for Windows")
if(NOT EXISTS ${GD_WINDOWS_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "No Windows libraries in ${GD_WINDOWS_PREFIX}: run scripts/windows-deps.sh (or scripts/windows.sh) first")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH ${GD_WINDOWS_PREFIX})
list(PREPEND CMAKE_PREFIX_PATH ${GD_WINDOWS_PREFIX})

# nlohmann-json3-dev and libstb-dev (their headers only), and pkg-config files that name them for
# the modules that ask pkg-config for stb (its decoder and writer are compiled into the render
# module, engine/render/StbImplementation.c).
include(${CMAKE_CURRENT_LIST_DIR}/CrossLibraries.cmake)
set(GD_WINDOWS_INCLUDE ${CMAKE_BINARY_DIR}/windows-include)
gd_header_links(${GD_WINDOWS_INCLUDE} nlohmann stb)
file(WRITE ${CMAKE_BINARY_DIR}/pkgconfig/stb.pc
     "Name: stb\nDescription: stb headers (libstb-dev)\nVersion: 0.0\nCflags: -I${GD_WINDOWS_INCLUDE}\n")
set(ENV{PKG_CONFIG_LIBDIR} "${CMAKE_BINARY_DIR}/pkgconfig:${GD_WINDOWS_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# Static libraries: pkg-config names what they link in turn (libsndfile's codecs).
set(PKG_CONFIG_ARGN --static)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${GD_WINDOWS_INCLUDE})

# The program has its own main: SDL's, which would take over the entry point, is left out.
gd_static_sdl_targets()
add_compile_definitions(SDL_MAIN_HANDLED)
# OpenAL Soft's own package file: the static library's definition (AL_LIBTYPE_STATIC) and links.
# The audio module's find_package(OpenAL) then keeps this target.
find_package(OpenAL REQUIRED CONFIG)

# Windows 10 and later; the Unicode (wide) forms of the Windows API. POSIX's gmtime_r and
# localtime_r, which MinGW-w64 has on request, and timegm from a header of the same name in
# windows-compat.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
                        _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/windows-compat)
# One executable: the C and C++ runtimes and winpthreads linked in, no MinGW DLL beside it.
add_link_options(-static -static-libgcc -static-libstdc++)

# Executables run under Wine on this machine (tests/windows/wine-run.sh): ctest, and GoogleTest's
# discovery of the cases, go through it.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/tests/windows/wine-run.sh)
