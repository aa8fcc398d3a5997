# The browser build (Emscripten): the libraries scripts/web-deps.sh built from Debian's source
# packages, header-only Debian packages through links (the system's /usr/include as a whole
# must not reach the WebAssembly compiler), and the flags every target shares.
set(GD_WEB_PREFIX ${CMAKE_SOURCE_DIR}/build/web-deps/prefix CACHE PATH "Libraries built for the browser")
if(NOT EXISTS ${GD_WEB_PREFIX}/lib/libSDL2.a)
  message(FATAL_ERROR "No browser libraries in ${GD_WEB_PREFIX}: run scripts/web-deps.sh (or scripts/web.sh) first")
endif()
# Ahead of Emscripten's own sysroot, whose SDL2 package would ask for its network ports.
list(PREPEND CMAKE_FIND_ROOT_PATH ${GD_WEB_PREFIX})
list(PREPEND CMAKE_PREFIX_PATH ${GD_WEB_PREFIX})
set(SDL2_DIR ${GD_WEB_PREFIX}/lib/cmake/SDL2 CACHE PATH "" FORCE)
set(SDL2_ttf_DIR ${GD_WEB_PREFIX}/lib/cmake/SDL2_ttf CACHE PATH "" FORCE)
set(ENV{PKG_CONFIG_LIBDIR} ${GD_WEB_PREFIX}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

include(${CMAKE_CURRENT_LIST_DIR}/CrossLibraries.cmake)
# nlohmann-json3-dev and libstb-dev (their headers only).
set(GD_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
gd_header_links(${GD_WEB_INCLUDE} nlohmann stb)
# Emscripten 3.1.6's libc++ has coroutines only as <experimental/coroutine>, no std::bit_cast
# and no floating-point to_chars/from_chars: headers of the same names in web-compat add them.
include_directories(SYSTEM ${CMAKE_CURRENT_LIST_DIR}/web-compat)
# OpenAL Soft's extension header (libopenal-dev) beside Emscripten's own al.h and alc.h, which
# have no extensions header: the audio module asks for the loopback device by name at run time.
# Emscripten's al.h leaves out the calling-convention macros the extension header uses.
add_compile_definitions(AL_APIENTRY= ALC_APIENTRY=)
file(MAKE_DIRECTORY ${GD_WEB_INCLUDE}/AL)
foreach(header alext.h efx.h)
  if(NOT EXISTS ${GD_WEB_INCLUDE}/AL/${header})
    file(CREATE_LINK /usr/include/AL/${header} ${GD_WEB_INCLUDE}/AL/${header} SYMBOLIC)
  endif()
endforeach()
foreach(header al.h alc.h)
  if(NOT EXISTS ${GD_WEB_INCLUDE}/AL/${header})
    file(CREATE_LINK ${EMSCRIPTEN_SYSROOT}/include/AL/${header} ${GD_WEB_INCLUDE}/AL/${header} SYMBOLIC)
  endif()
endforeach()
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${GD_WEB_INCLUDE})
add_library(gd_web_stb INTERFACE)
target_include_directories(gd_web_stb SYSTEM INTERFACE ${GD_WEB_INCLUDE})

gd_static_sdl_targets()

# The code reports failures with exceptions: catch them in WebAssembly too. Routines hand over
# to each other by symmetric transfer, which WebAssembly does with tail calls (Chrome 112,
# Firefox 121, Safari 18.2 and later). The compat <coroutine> above makes clang 14 warn that its
# std::experimental names are deprecated; they are the only ones this toolchain has.
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions -mtail-call)
