#!/usr/bin/env bash
# Makes what players install, into dist/:
#   deb   dist/gobbledorf_VERSION_ARCH.deb: the Debian package CPack makes from the project's
#         install rules (packaging/), from the release build of the game
#   web   dist/web/: the browser build's site, static files any static host serves as they are
#         (with .br and .gz copies beside them for hosts that send those; the files under
#         content-hashed names may be kept for good, the rest should be revalidated)
#
#   ./scripts/package.sh [TARGET...]        (default: every target)
#
# Each target is one function, package_<target>, listed in TARGETS.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DIST=$ROOT/dist
TARGETS=(deb web)

package_deb() {
  # dpkg-shlibdeps (dpkg-dev) and file find the libraries the program links.
  bash scripts/setup.sh dpkg-dev file
  echo "package: building the game (build/release)"
  cmake --preset release >/dev/null
  cmake --build --preset release --target gobbledorf gd_assets
  local work=$ROOT/build/release/cpack
  rm -rf "$work" && mkdir -p "$work" "$DIST"
  (cd build/release && cpack -G DEB -B "$work" >"$work.log" 2>&1) || { tail -n 30 "$work.log"; exit 1; }
  rm -f "$DIST"/gobbledorf_*.deb
  mv "$work"/gobbledorf_*.deb "$DIST"/
  echo "package: $(ls "$DIST"/gobbledorf_*.deb)"
}

package_web() {
  bash scripts/web.sh --no-serve
  rm -rf "$DIST/web" && mkdir -p "$DIST"
  cp -r build/web/site "$DIST/web"
  echo "package: $DIST/web ($(find "$DIST/web" -type f ! -name '*.br' ! -name '*.gz' | wc -l) files)"
}

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${TARGETS[@]}")
for t in "${targets[@]}"; do
  if ! printf '%s\n' "${TARGETS[@]}" | grep -qx -- "$t"; then
    echo "package.sh: unknown target '$t' (targets: ${TARGETS[*]})" >&2
    exit 2
  fi
done
for t in "${targets[@]}"; do
  "package_$t"
done
