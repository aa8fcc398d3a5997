#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test. Idempotent:
# packages already present are left alone and the package index is refreshed at most once.
# Package names given as arguments are installed too (scripts/web.sh adds the browser build's).
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
  libgl1-mesa-dri libegl-mesa0 libgl-dev libegl-dev libopengl-dev libgles-dev
  libstb-dev libopenal-dev libsndfile1-dev libbullet-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev libssl-dev libcpp-httplib-dev
  libgtest-dev libgmock-dev libbenchmark-dev libimgui-dev
  python3-matplotlib
  openjdk-17-jdk-headless
  clang-14 libclang-rt-14-dev clang-format-14
  xvfb xauth
  python3
  sqlite3
  postgresql libpq-dev
  "$@"
)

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
