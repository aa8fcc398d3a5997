#!/usr/bin/env bash
# Sets up the machine for the browser build, builds it into build/web and serves it on
# http://127.0.0.1:8080 (Ctrl+C stops). With --no-serve it only builds (the test command uses that).
#
# Steps: the Debian packages (the game's, for the build-time tools and the header-only
# libraries, plus emscripten, dpkg-dev for apt-get source, node and npm, fonttools to cut the
# fonts down); the libraries built to
# WebAssembly from Debian's source packages, cached under build/web-deps (scripts/web-deps.sh);
# the `web` CMake preset. The browser tests bring their own browser (scripts/web-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
serve=1
for a in "$@"; do
  case "$a" in
    --no-serve) serve=0 ;;
    *) echo "web.sh: unknown option '$a' (only --no-serve)" >&2; exit 2 ;;
  esac
done
web_packages=(emscripten dpkg-dev nodejs fonttools)
# Node's own packages (as on this kind of machine) bring npm along; Debian's node needs its npm.
command -v npm >/dev/null || web_packages+=(npm)
bash scripts/setup.sh "${web_packages[@]}"
bash scripts/web-deps.sh
# Debian's emscripten finds its JavaScript modules there when node is not Debian's own.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web >/dev/null
cmake --build --preset web
if [ "$serve" -eq 1 ]; then
  exec node scripts/web-serve.mjs build/web 8080
fi
