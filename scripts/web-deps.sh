#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, FreeType, SDL2_ttf, Bullet, libsndfile) to
# WebAssembly from Debian's source packages, into build/web-deps/prefix. Each library is built
# once: a stamp per package keeps it until the folder is removed. The sources come through
# scripts/deps.sh, which leaves the system's own apt sources alone.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS_NAME=web-deps
DEPS=$ROOT/build/web-deps
PREFIX=$DEPS/prefix
JOBS=${GD_JOBS:-6}
# How many libraries this script builds (the deps_cmake lines below).
DEPS_STEPS=5
DEPS_CMAKE=(emcmake cmake)
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# shellcheck source=scripts/deps.sh
source scripts/deps.sh

echo "web-deps: $DEPS_STEPS libraries for the browser build in $PREFIX (built once; the first time takes minutes)"
deps_cmake libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
deps_cmake freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
deps_cmake libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
deps_cmake bullet -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
  -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
deps_cmake libsndfile -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF \
  -DENABLE_MPEG=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=ON -DINSTALL_MANPAGES=OFF
echo "web-deps: libraries ready in $PREFIX"
