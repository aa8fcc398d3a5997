# Runs at install time (install(SCRIPT), packaging/CMakeLists.txt): writes the manual page, made
# from the program's own usage text so that it lists exactly the options the program takes, and
# the changelog, both compressed as Debian keeps them (gzip -9n: no name, no time stamp).
# Given: GD_PROGRAM (the built program), GD_VERSION, GD_CHANGELOG, GD_MANDIR, GD_DOCDIR, GD_WORK (a
# scratch folder in the build tree).
set(_dest "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

execute_process(COMMAND "${GD_PROGRAM}" --help OUTPUT_VARIABLE _usage RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "${GD_PROGRAM} --help failed (${_rc}): no manual page")
endif()

# Text for roff: backslashes and hyphens escaped, a leading dot or quote made harmless.
function(_gd_roff out text)
  string(REPLACE "<semicolon>" ";" text "${text}")
  string(REPLACE "<open>" "[" text "${text}")
  string(REPLACE "<close>" "]" text "${text}")
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The usage text: "  --option ARG   what it does" with the meaning from column 24, continued on
# lines indented to that column; the lines after the options are notes.
# Split into lines; the text's own semicolons and brackets are set aside first, as CMake lists
# would take them apart.
string(REPLACE ";" "<semicolon>" _usage "${_usage}")
string(REPLACE "[" "<open>" _usage "${_usage}")
string(REPLACE "]" "<close>" _usage "${_usage}")
string(REPLACE "\n" ";" _lines "${_usage}")
set(_options "")
set(_notes "")
set(_open_option FALSE)
foreach(_line IN LISTS _lines)
  if(_line MATCHES "^usage:" OR _line STREQUAL "")
    continue()
  endif()
  if(_line MATCHES "^  (--[^ ]+)( [^ ]+)? +(.*)$")
    set(_name "${CMAKE_MATCH_1}")
    set(_arg "${CMAKE_MATCH_2}")
    _gd_roff(_name "${_name}")
    _gd_roff(_text "${CMAKE_MATCH_3}")
    string(STRIP "${_arg}" _arg)
    if(_arg STREQUAL "")
      string(APPEND _options ".TP\n.B ${_name}\n${_text}\n")
    else()
      _gd_roff(_arg "${_arg}")
      string(APPEND _options ".TP\n.BI \"${_name} \" ${_arg}\n${_text}\n")
    endif()
    set(_open_option TRUE)
  elseif(_open_option AND _line MATCHES "^                        +(.*)$")
    _gd_roff(_text "${CMAKE_MATCH_1}")
    string(APPEND _options "${_text}\n")
  else()
    set(_open_option FALSE)
    _gd_roff(_text "${_line}")
    string(APPEND _notes "${_text}\n")
  endif()
endforeach()
if(_options STREQUAL "")
  message(FATAL_ERROR "no options found in the usage text of ${GD_PROGRAM}")
endif()

set(_page ".TH GOBBLEDORF 6 \"\" \"Gobbledorf ${GD_VERSION}\" \"Games\"
.SH NAME
gobbledorf \\- casual 3D arcade game: flick the birds away before they crack your eggs
.SH SYNOPSIS
.B gobbledorf
.RI [ options ]
.SH DESCRIPTION
Birds are thrown at a row of five eggs; swipe across a bird (drag the mouse, or slide a finger)
to flick it away before it cracks an egg. Escape goes back or pauses, F11 toggles fullscreen.
With a display the game opens a window on its home screen.
${_notes}.SH OPTIONS
${_options}.SH EXIT STATUS
0 normal end, 2 bad command line, layout, settings or replay file, 3 a replay that does not
verify, 1 any other failure.
.SH FILES
.TP
.I $XDG_DATA_HOME/gobbledorf/ \\fR(else\\fP ~/.local/share/gobbledorf/\\fR)\\fP
the preferences (best score, settings of sound and help), the service logs and the demo's picture.
.SH SEE ALSO
.I /usr/share/doc/gobbledorf/copyright
")

function(_gd_gzip_to source target)
  get_filename_component(_dir "${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${_dir}")
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${source}")
  endif()
  file(CHMOD "${target}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  message(STATUS "Installing: ${target}")
endfunction()

file(MAKE_DIRECTORY "${GD_WORK}")
file(WRITE "${GD_WORK}/gobbledorf.6" "${_page}")
_gd_gzip_to("${GD_WORK}/gobbledorf.6" "${_dest}/${GD_MANDIR}/man6/gobbledorf.6.gz")
_gd_gzip_to("${GD_CHANGELOG}" "${_dest}/${GD_DOCDIR}/changelog.gz")
