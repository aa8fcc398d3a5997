# How every target of the project is declared: our warnings, the target's own include root and
# its links. Included by the root CMakeLists.txt before any target.
#
# Includes are written from the source root ("engine/render/Camera.h"), but no target sees the
# source root as a whole. Each module folder gets a folder of its own in the build tree holding
# only that folder (<build>/include/engine_render/engine/render, a link to the sources), and a
# target sees a module's headers only through that module's include root: its own, and those of
# the libraries it links (PUBLIC links pass theirs on, PRIVATE ones do not). So an include of a
# module the target does not link fails to compile, and docs/layers.txt (checked by the tests
# check_layers and check_links) says which links each module may have.

# Warnings apply to our own targets only, never to system headers. -Wconversion stays off: pixel
# sizes are ints and positions floats all through the game, and a cast on every comparison would
# hide more than it shows. GCC 12's -Wrestrict misfires inside libstdc++ on "text" + std::string
# (GCC bug 105329), so it is off there. gd_target calls this; a target that needs the warnings
# only (the tests) calls it on its own.
function(gd_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wpedantic)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(GD_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# gd_target(<target> <folder> [PUBLIC|PRIVATE|INTERFACE <library>...]...)
#
#   <target>  a library or executable already added (add_library, add_executable).
#   <folder>  the source folder it owns, relative to the source root (engine/render, game, app,
#             bench/game, ...). Its include root holds that folder: PUBLIC for a library, so
#             that what links it sees its headers, PRIVATE for an executable.
#   the rest  its links, as target_link_libraries takes them.
#
# Several targets may own the same folder (a module's second library beside its first).
function(gd_target target folder)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "gd_target: no target named ${target}")
  endif()
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
    message(FATAL_ERROR "gd_target(${target}): no folder ${folder} in ${CMAKE_SOURCE_DIR}")
  endif()
  string(REPLACE "/" "_" root_name ${folder})
  set(root ${CMAKE_BINARY_DIR}/include/${root_name})
  set(link ${root}/${folder})
  # A link left from an earlier configure of another source tree is replaced.
  if(IS_SYMLINK ${link})
    file(READ_SYMLINK ${link} points_to)
    if(NOT points_to STREQUAL ${CMAKE_SOURCE_DIR}/${folder})
      file(REMOVE ${link})
    endif()
  endif()
  if(NOT IS_SYMLINK ${link})
    cmake_path(GET link PARENT_PATH parent)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${folder} ${link} SYMBOLIC)
  endif()

  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
  if(ARGN)
    target_link_libraries(${target} ${ARGN})
  endif()
  gd_target_defaults(${target})

  # The link table for scripts/check_links.py, written once every folder has been read.
  set_property(GLOBAL APPEND PROPERTY GD_TARGETS ${target})
  get_property(deferred GLOBAL PROPERTY GD_LINKS_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY GD_LINKS_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL gd_write_links)
  endif()
endfunction()

# <build>/gd_links.txt: per target of gd_target, one line each (tab-separated) for its sources
# (relative to the source root), its links and the links it passes on to what links it.
function(gd_write_links)
  get_property(targets GLOBAL PROPERTY GD_TARGETS)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(relative "")
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE)
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
      list(APPEND relative ${source})
    endforeach()
    get_target_property(links ${target} LINK_LIBRARIES)
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    foreach(list links interface)
      if(NOT ${list})
        set(${list} "")
      endif()
    endforeach()
    string(APPEND text "${target}\tsources\t${relative}\n${target}\tlinks\t${links}\n"
                       "${target}\tinterface\t${interface}\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/gd_links.txt "${text}")
endfunction()
