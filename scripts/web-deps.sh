#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, FreeType, SDL2_ttf, Bullet) to WebAssembly from
# Debian's source packages, into build/web-deps/prefix, optimised for size and with only the
# parts the game uses. Each library is built once: a stamp per package holds the options it was
# built with, and a library is built again when they change (or its stamp is removed).
#
# apt-get source runs on this project's own sources list and state folder (build/web-deps/apt),
# passed through apt's options, so the system's sources and package lists stay as they are.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS=$ROOT/build/web-deps
PREFIX=$DEPS/prefix
JOBS=${GD_JOBS:-$(nproc)}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

mkdir -p "$DEPS"/{apt/lists/partial,apt/cache/archives/partial,apt/parts,src,build,stamps} "$PREFIX"

APT_OPTS=(
  -o "Dir::Etc::SourceList=$DEPS/apt/sources.list"
  -o "Dir::Etc::SourceParts=$DEPS/apt/parts"
  -o "Dir::State::Lists=$DEPS/apt/lists"
  -o "Dir::Cache=$DEPS/apt/cache"
)
KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$DEPS/apt/sources.list" <<EOF
deb-src [signed-by=$KEYRING] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$KEYRING] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$KEYRING] http://deb.debian.org/debian-security bookworm-security main
EOF

apt_updated=0
# fetch PACKAGE: unpacks Debian's source of PACKAGE under build/web-deps/src/PACKAGE and prints
# the source folder. When the newest version cannot be had (a mirror without it), the one of the
# bookworm release is taken.
fetch() {
  local pkg=$1 dir=$DEPS/src/$1
  if [ ! -f "$dir/.unpacked" ]; then
    if [ $apt_updated -eq 0 ]; then
      apt-get "${APT_OPTS[@]}" -q update >&2 || return 1
      apt_updated=1
    fi
    rm -rf "$dir" && mkdir -p "$dir"
    if ! (cd "$dir" && apt-get "${APT_OPTS[@]}" -q source "$pkg" >&2); then
      echo "web-deps: the newest source of $pkg cannot be had; taking bookworm's" >&2
      rm -rf "$dir" && mkdir -p "$dir"
      (cd "$dir" && apt-get "${APT_OPTS[@]}" -q source "$pkg/bookworm" >&2) || return 1
    fi
    touch "$dir/.unpacked"
  fi
  local src
  src=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$src" ] || { echo "web-deps: no source folder for $pkg in $dir" >&2; return 1; }
  echo "$src"
}

# progress PACKAGE LOG: copies a build's output into LOG and shows how far it got: ninja's
# [done/total] every tenth of the way (one line rewritten in place on a terminal), and for other
# builds a line every 30 s.
progress() {
  local pkg=$1 log=$2 line shown=-1 last=$SECONDS tty=0
  [ -t 1 ] && tty=1
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      local done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
      local tenth=$((done * 10 / total))
      if [ $tty -eq 1 ]; then
        printf '\rweb-deps:   %s: %d of %d steps' "$pkg" "$done" "$total"
      elif [ "$tenth" -gt "$shown" ]; then
        echo "web-deps:   $pkg: $done of $total steps"
      fi
      shown=$tenth
    elif [ $((SECONDS - last)) -ge 30 ]; then
      echo "web-deps:   $pkg: still building ($((SECONDS - started)) s)"
      last=$SECONDS
    fi
  done
  [ $tty -eq 1 ] && [ "$shown" -ge 0 ] && echo
  return 0
}

step=0
# begin PACKAGE: announces the next library with its place in the list.
begin() {
  step=$((step + 1))
  started=$SECONDS
  echo "web-deps: [$step/$LIBRARIES] $1"
}
# finish PACKAGE OPTIONS: the library is built; its stamp keeps it with the options it was
# built with.
finish() {
  printf '%s\n' "$2" >"$DEPS/stamps/$1"
  echo "web-deps:   $1 done in $((SECONDS - started)) s"
}

# Every library is optimised for size: the download is what a player waits for.
SIZE_FLAGS=(-DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG")

# build PACKAGE [cmake options...]: configures, builds and installs one library into the prefix.
build() {
  local pkg=$1
  shift
  local options="${SIZE_FLAGS[*]} $*"
  if [ -f "$DEPS/stamps/$pkg" ] && [ "$(cat "$DEPS/stamps/$pkg")" = "$options" ]; then
    step=$((step + 1))
    return
  fi
  local src
  src=$(fetch "$pkg") || { echo "web-deps: cannot get the source of $pkg" >&2; exit 1; }
  begin "building $pkg from $(basename "$src")"
  rm -rf "$DEPS/build/$pkg"
  local log=$DEPS/build/$pkg.log
  emcmake cmake -S "$src" -B "$DEPS/build/$pkg" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "${SIZE_FLAGS[@]}" "$@" >"$log" 2>&1 ||
    { tail -n 40 "$log"; exit 1; }
  cmake --build "$DEPS/build/$pkg" -j "$JOBS" 2>&1 | progress "$pkg" "$log" &&
    cmake --install "$DEPS/build/$pkg" >>"$log" 2>&1 ||
    { tail -n 40 "$log"; exit 1; }
  finish "$pkg" "$options"
}

# FreeType with the TrueType driver and what it needs (the game draws DejaVu Sans), not the other
# font formats: its list of modules, read in place of the default one.
FT_MODULES=$DEPS/build/freetype-modules
mkdir -p "$FT_MODULES"
cat >"$FT_MODULES/gd_ftmodule.h" <<'EOF'
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
EOF

# How many libraries this script builds (the build lines below).
LIBRARIES=4
echo "web-deps: $LIBRARIES libraries for the browser build in $PREFIX (built once; the first time takes minutes)"
# SDL2 with the parts the game uses: video, events, OpenGL ES, timers, the clipboard and URLs
# (no audio: OpenAL is emscripten's own; no joysticks, haptics, sensors, 2D renderer, ...).
build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_AUDIO=OFF -DSDL_RENDER=OFF -DSDL_JOYSTICK=OFF \
  -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_LOCALE=OFF
build freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON "-DCMAKE_C_FLAGS=-I$FT_MODULES -DFT_CONFIG_MODULES_H='<gd_ftmodule.h>'"
build libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
build bullet -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
  -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
echo "web-deps: libraries ready in $PREFIX"
