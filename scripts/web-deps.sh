#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, FreeType, SDL2_ttf, Bullet, libsndfile, OpenSSL's
# libcrypto) to
# WebAssembly from Debian's source packages, into build/web-deps/prefix. Each library is built
# once: a stamp per package keeps it until the folder is removed.
#
# The sources come through scripts/deps.sh, which leaves the system's own apt sources alone.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS=$ROOT/build/web-deps
PREFIX=$DEPS/prefix
JOBS=${GD_JOBS:-6}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

DEPS_NAME=web-deps
DEPS_STEPS=6
DEPS_CMAKE=(emcmake cmake)
# shellcheck source=scripts/deps.sh
source scripts/deps.sh

deps_cmake libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
deps_cmake freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
deps_cmake libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
deps_cmake bullet -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
  -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
deps_cmake libsndfile -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF \
  -DENABLE_MPEG=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=ON -DINSTALL_MANPAGES=OFF
# OpenSSL's libcrypto (the replay files' digest) has its own configure script, and is built in a
# copy of its source tree.
build_openssl() {
  deps_begin openssl || return 0
  local src dir=$DEPS/build/openssl
  src=$(deb_source openssl) || { echo "web-deps: cannot get the source of openssl" >&2; exit 1; }
  rm -rf "$dir" && cp -r "$src" "$dir"
  (cd "$dir" &&
    emconfigure ./Configure linux-generic32 no-asm no-shared no-threads no-dso no-engine no-async no-sock \
      no-afalgeng no-tests no-ui-console no-module --prefix="$PREFIX" --libdir=lib &&
    # Configure reads "emcc" as a cross-compiler prefix "em" before "cc".
    sed -i 's/^CROSS_COMPILE=.*/CROSS_COMPILE=/' Makefile &&
    emmake make -j "$JOBS" build_generated &&
    emmake make -j "$JOBS" libcrypto.a) >"$DEPS/build/openssl.log" 2>&1 ||
    { tail -n 40 "$DEPS/build/openssl.log"; exit 1; }
  cp "$dir/libcrypto.a" "$PREFIX/lib/"
  rm -rf "$PREFIX/include/openssl" && cp -r "$dir/include/openssl" "$PREFIX/include/openssl"
  touch "$DEPS/stamps/openssl"
}
build_openssl
echo "web-deps: libraries ready in $PREFIX"
