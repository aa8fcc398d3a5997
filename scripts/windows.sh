#!/usr/bin/env bash
# Sets up the machine for the Windows build and builds it into build/windows (the program
# build/windows/gobbledorf.exe and the tests); scripts/windows-test.sh runs them under Wine.
#
# Steps: the Debian packages (the desktop's, for the build-time tools and the header-only
# libraries, plus MinGW-w64 with its POSIX-threads compilers, Wine to run what was built, NSIS
# for the installer, dpkg-dev for apt-get source, tcl for SQLite's one-file source and zip);
# the libraries built for Windows from Debian's source packages, cached under build/windows-deps
# (scripts/windows-deps.sh); the `windows` CMake preset.
set -euo pipefail
cd "$(dirname "$0")/.."
for a in "$@"; do
  echo "windows.sh: unknown option '$a' (none are taken)" >&2
  exit 2
done
bash scripts/setup.sh mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 nsis dpkg-dev tcl zip
bash scripts/windows-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows -j "${GD_JOBS:-$(nproc)}"
