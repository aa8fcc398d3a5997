#!/usr/bin/env bash
# Builds the libraries of the Windows build with Debian's MinGW-w64 (cmake/mingw-w64-x86_64.cmake)
# from Debian's source packages, into build/windows-deps/prefix: SDL2, FreeType and SDL2_ttf,
# Bullet, OpenAL Soft, libsndfile with Ogg, Vorbis, FLAC and Opus, SQLite, libcurl on Windows'
# own TLS (Schannel), OpenSSL's libcrypto (the replay files' digest), GoogleTest and cpp-httplib
# (the tests). All static, so the program is one .exe. Each library is built once: a stamp per
# package keeps it until the folder is removed. The sources come through scripts/deps.sh, which
# leaves the system's own apt sources alone.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS_NAME=windows-deps
DEPS=$ROOT/build/windows-deps
PREFIX=$DEPS/prefix
TRIPLE=x86_64-w64-mingw32
JOBS=${GD_JOBS:-6}
DEPS_STEPS=15
DEPS_CMAKE=(cmake -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake")
# shellcheck source=scripts/deps.sh
source scripts/deps.sh

# deps_configure PACKAGE [configure options...]: the same for a library built by its configure
# script, in a folder of its own.
deps_configure() {
  local pkg=$1
  shift
  deps_begin "$pkg" || return 0
  local src dir=$DEPS/build/$pkg
  src=$(deb_source "$pkg") || { echo "$DEPS_NAME: cannot get the source of $pkg" >&2; exit 1; }
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && "$src/configure" --host="$TRIPLE" CC="$TRIPLE-gcc-posix" CXX="$TRIPLE-g++-posix" \
    --prefix="$PREFIX" --disable-shared --enable-static "$@" && make -j "$JOBS" && make install) \
    >"$DEPS/build/$pkg.log" 2>&1 || { tail -n 40 "$DEPS/build/$pkg.log"; exit 1; }
  touch "$DEPS/stamps/$pkg"
}

deps_cmake libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
deps_cmake freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
deps_cmake libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
deps_cmake bullet -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF -DINSTALL_LIBS=ON \
  -DBUILD_BULLET3=OFF -DUSE_GLUT=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DCMAKE_DISABLE_FIND_PACKAGE_OpenGL=ON
# OpenAL Soft 1.24 (trixie's, where the mirror lacks bookworm's tarball) keeps its internal fmt
# library out of what it installs with a generator expression of CMake 3.26; Debian's CMake is
# 3.25. A copy of the source with that expression spelt for 3.25, less the export of the build
# tree, which nothing here uses and which 3.25 refuses with it (the static library still holds
# fmt's objects).
openal_source() {
  local src copy=$DEPS/build/openal-soft-source
  src=$(deb_source openal-soft) || { echo "$DEPS_NAME: cannot get the source of openal-soft" >&2; exit 1; }
  rm -rf "$copy" && cp -r "$src" "$copy"
  sed -i 's/\$<BUILD_LOCAL_INTERFACE:alsoft::fmt>/\$<BUILD_INTERFACE:alsoft::fmt>/' "$copy/CMakeLists.txt"
  sed -i '/^    export(TARGETS OpenAL$/,/FILE OpenALTargets.cmake)$/d' "$copy/CMakeLists.txt"
  echo "$copy"
}
[ -f "$DEPS/stamps/openal-soft" ] || openal_src=$(openal_source)
deps_cmake openal-soft --source "${openal_src:-}" -DLIBTYPE=STATIC -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF \
  -DALSOFT_TESTS=OFF -DALSOFT_INSTALL_CONFIG=OFF -DALSOFT_INSTALL_HRTF_DATA=OFF -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF \
  -DALSOFT_INSTALL_EXAMPLES=OFF -DALSOFT_INSTALL_UTILS=OFF
deps_cmake libogg -DINSTALL_DOCS=OFF
deps_cmake libvorbis
deps_cmake flac -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
  -DINSTALL_MANPAGES=OFF -DBUILD_CXXLIBS=OFF -DWITH_OGG=ON -DWITH_STACK_PROTECTOR=OFF
# Opus 1.3.1's tarball leaves out part of its CMake build: its configure script builds it.
deps_configure opus --disable-doc --disable-extra-programs --disable-stack-protector
# FLAC is static: its headers must not ask for the DLL's imports (FLAC's own package file would
# say so, but libsndfile finds FLAC by its headers and library).
deps_cmake libsndfile -DCMAKE_C_FLAGS=-DFLAC__NO_DLL -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF \
  -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DBUILD_REGTEST=OFF -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=ON \
  -DINSTALL_MANPAGES=OFF
deps_cmake curl -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON \
  -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_LIBIDN2=OFF -DUSE_NGHTTP2=OFF \
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DENABLE_MANUAL=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
deps_cmake googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON

# cpp-httplib (the network tests' loopback server): Debian's -dev package holds the header of its
# compiled library; the source package holds the header-only original, which is taken.
if deps_begin cpp-httplib; then
  src=$(deb_source cpp-httplib) || { echo "$DEPS_NAME: cannot get the source of cpp-httplib" >&2; exit 1; }
  mkdir -p "$PREFIX/include" "$PREFIX/lib/pkgconfig"
  cp "$src/httplib.h" "$PREFIX/include/"
  cat >"$PREFIX/lib/pkgconfig/cpp-httplib.pc" <<PC
Name: cpp-httplib
Description: A C++ HTTP server and client library (header only)
Version: $(basename "$src" | sed 's/^cpp-httplib-//')
Libs: -lws2_32
Cflags: -I$PREFIX/include
PC
  touch "$DEPS/stamps/cpp-httplib"
fi

# SQLite: its one-file amalgamation is generated by the source tree's own tools (built for this
# machine, with tclsh), then compiled for Windows.
if deps_begin sqlite3; then
  src=$(deb_source sqlite3) || { echo "$DEPS_NAME: cannot get the source of sqlite3" >&2; exit 1; }
  dir=$DEPS/build/sqlite3
  rm -rf "$dir" && mkdir -p "$dir"
  (cd "$dir" && "$src/configure" --disable-tcl --disable-readline &&
    make sqlite3.c sqlite3.h &&
    "$TRIPLE-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 \
      -DSQLITE_DEFAULT_FOREIGN_KEYS=1 -c sqlite3.c -o sqlite3.o &&
    "$TRIPLE-ar" rcs libsqlite3.a sqlite3.o) >"$DEPS/build/sqlite3.log" 2>&1 ||
    { tail -n 40 "$DEPS/build/sqlite3.log"; exit 1; }
  mkdir -p "$PREFIX/lib" "$PREFIX/include"
  cp "$dir/libsqlite3.a" "$PREFIX/lib/"
  cp "$dir/sqlite3.h" "$src/src/sqlite3ext.h" "$PREFIX/include/"
  touch "$DEPS/stamps/sqlite3"
fi

# OpenSSL's libcrypto has its own configure script, and is built in a copy of its source tree.
if deps_begin openssl; then
  src=$(deb_source openssl) || { echo "$DEPS_NAME: cannot get the source of openssl" >&2; exit 1; }
  dir=$DEPS/build/openssl
  rm -rf "$dir" && cp -r "$src" "$dir"
  (cd "$dir" &&
    ./Configure mingw64 no-asm no-shared no-dso no-engine no-async no-sock no-afalgeng no-tests no-ui-console \
      no-module --cross-compile-prefix="$TRIPLE-" --prefix="$PREFIX" --libdir=lib &&
    make -j "$JOBS" build_generated &&
    make -j "$JOBS" libcrypto.a) >"$DEPS/build/openssl.log" 2>&1 ||
    { tail -n 40 "$DEPS/build/openssl.log"; exit 1; }
  cp "$dir/libcrypto.a" "$PREFIX/lib/"
  rm -rf "$PREFIX/include/openssl" && cp -r "$dir/include/openssl" "$PREFIX/include/openssl"
  touch "$DEPS/stamps/openssl"
fi
echo "$DEPS_NAME: libraries ready in $PREFIX"
