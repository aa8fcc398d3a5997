# What the cross builds (the browser's, cmake/Web.cmake; Windows', cmake/Windows.cmake) share: the
# header-only Debian packages through links, and SDL2 and SDL2_ttf built static.

# gd_header_links(FOLDER NAME...): FOLDER/NAME links to /usr/include/NAME for each NAME (a Debian
# -dev package's headers), so that FOLDER gives a cross compiler those headers and no others of
# the build machine's.
function(gd_header_links folder)
  foreach(name IN LISTS ARGN)
    if(NOT EXISTS /usr/include/${name})
      message(FATAL_ERROR "/usr/include/${name} is missing: run scripts/setup.sh")
    endif()
    if(NOT EXISTS ${folder}/${name})
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK /usr/include/${name} ${folder}/${name} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# SDL2::SDL2 and SDL2_ttf::SDL2_ttf, the names the modules link, for the static builds, whose
# package files name their targets -static.
macro(gd_static_sdl_targets)
  find_package(SDL2 REQUIRED CONFIG)
  if(NOT TARGET SDL2::SDL2)
    add_library(SDL2::SDL2 INTERFACE IMPORTED)
    set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_LINK_LIBRARIES SDL2::SDL2-static)
  endif()
  find_package(SDL2_ttf REQUIRED CONFIG)
  if(NOT TARGET SDL2_ttf::SDL2_ttf)
    add_library(SDL2_ttf::SDL2_ttf INTERFACE IMPORTED)
    set_target_properties(SDL2_ttf::SDL2_ttf PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_ttf::SDL2_ttf-static)
  endif()
endmacro()
