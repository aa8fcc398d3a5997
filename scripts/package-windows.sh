#!/usr/bin/env bash
# Makes the Windows game into dist/ from the Windows build (scripts/windows.sh makes it first):
#   dist/gobbledorf-VERSION-windows-x86_64-setup.exe  the installer (NSIS, packaging/windows/
#       gobbledorf.nsi): for the current user, a Start-menu entry, an uninstaller
#   dist/gobbledorf-VERSION-windows-x86_64.zip  the same game in a folder that runs unpacked
#       (Gobbledorf/gobbledorf.exe)
# Both hold the folder packaging/windows/CMakeLists.txt installs. tests/windows/installer-test.sh
# installs the installer under Wine and plays the installed game.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DIST=$ROOT/dist
bash scripts/windows.sh
version=$(sed -n 's/^project(Gobbledorf VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=gobbledorf-$version-windows-x86_64
work=$ROOT/build/windows/package
stage=$work/Gobbledorf
rm -rf "$work" && mkdir -p "$work" "$DIST"
echo "package: the game's folder in $stage"
cmake --install build/windows --prefix "$stage" --strip >"$work/install.log"

# What the uninstaller removes: each file, then each folder, deepest first.
(
  cd "$stage"
  find . -type f | sort | sed 's|^\./||; s|/|\\|g; s|.*|  Delete "$INSTDIR\\&"|'
  find . -mindepth 1 -type d | sort -r | sed 's|^\./||; s|/|\\|g; s|.*|  RMDir "$INSTDIR\\&"|'
) >"$work/files.nsh"

echo "package: the installer"
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DFILES="$work/files.nsh" \
  -DOUTFILE="$DIST/$name-setup.exe" packaging/windows/gobbledorf.nsi
echo "package: the zip"
rm -f "$DIST/$name.zip"
(cd "$work" && zip -qr -X "$DIST/$name.zip" Gobbledorf)
echo "package: $DIST/$name-setup.exe, $DIST/$name.zip"
