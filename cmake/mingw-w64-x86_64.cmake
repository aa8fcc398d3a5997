# Cross-compiling for 64-bit Windows with Debian's MinGW-w64 (packages g++-mingw-w64-x86-64-posix
# and mingw-w64). The POSIX-threads variant of the compilers: its libstdc++ has std::thread,
# std::mutex and std::condition_variable (on winpthreads), which the engine's workers use.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${GD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GD_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW-w64 tree and from the folders the caller adds
# (CMAKE_FIND_ROOT_PATH on the command line: the libraries scripts/windows-deps.sh built), never
# from this machine's own /usr; programs are this machine's.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${GD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
