#!/usr/bin/env bash
# Installs the Debian packages the project needs. Idempotent: packages already present are left
# alone and the package index is refreshed at most once.
#
#   scripts/setup.sh [--dev] [PACKAGE...]
#
# Without --dev: what building and playing the game needs (the build toolchain and the libraries
# the game compiles against); scripts/run.sh asks for this. With --dev also the developer's set:
# the tests, the checks and the developer tools (scripts/test.sh asks for it). Package names given
# as arguments are installed too (scripts/web.sh adds the browser build's).
set -euo pipefail

PLAYER_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
  libgl1-mesa-dri libegl-mesa0 libgl-dev libegl-dev libopengl-dev libgles-dev
  libstb-dev libopenal-dev libsndfile1-dev libvorbis-dev libdeflate-dev libbullet-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev
  libimgui-dev
)

DEV_PACKAGES=(
  git python3
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  python3-matplotlib
  openjdk-17-jdk-headless
  clang-14 libclang-rt-14-dev clang-format-14 lld
  xvfb xauth
  sqlite3
  dpkg-dev file lintian desktop-file-utils appstream
  postgresql libpq-dev
)

PACKAGES=("${PLAYER_PACKAGES[@]}")
extra=()
for a in "$@"; do
  case "$a" in
    --dev) PACKAGES+=("${DEV_PACKAGES[@]}") ;;
    -*) echo "setup.sh: unknown option '$a' (only --dev)" >&2; exit 2 ;;
    *) extra+=("$a") ;;
  esac
done
PACKAGES+=("${extra[@]}")

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "setup: all packages present"
fi
