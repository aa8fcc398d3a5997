#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, FreeType, SDL2_ttf, Bullet) to WebAssembly from
# Debian's source packages, into build/web-deps/prefix, optimised for size and with only the
# parts the game uses. Each library is built once: a stamp per package holds the options it was
# built with, and a library is built again when they change (or its stamp is removed). The
# sources come through scripts/deps.sh, which leaves the system's own apt sources alone.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS_NAME=web-deps
DEPS=$ROOT/build/web-deps
PREFIX=$DEPS/prefix
JOBS=${GD_JOBS:-$(nproc)}
# How many libraries this script builds (the deps_cmake lines below).
DEPS_STEPS=4
DEPS_CMAKE=(emcmake cmake)
# Every library is optimised for size: the download is what a player waits for.
DEPS_FLAGS=(-DCMAKE_C_FLAGS_RELEASE="-Oz -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-Oz -DNDEBUG")
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# shellcheck source=scripts/deps.sh
source scripts/deps.sh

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

echo "web-deps: $DEPS_STEPS libraries for the browser build in $PREFIX (built once; the first time takes minutes)"
# SDL2 with the parts the game uses: video, events, OpenGL ES, timers, the clipboard and URLs
# (no audio: OpenAL is emscripten's own; no joysticks, haptics, sensors, 2D renderer, ...).
deps_cmake libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_AUDIO=OFF -DSDL_RENDER=OFF \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF \
  -DSDL_LOCALE=OFF
deps_cmake freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON "-DCMAKE_C_FLAGS=-I$FT_MODULES -DFT_CONFIG_MODULES_H='<gd_ftmodule.h>'"
deps_cmake libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
deps_cmake bullet -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
  -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
echo "web-deps: libraries ready in $PREFIX"
