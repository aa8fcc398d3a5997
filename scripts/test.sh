#!/usr/bin/env bash
# Sets up the machine and runs every check, stopping at the first that fails:
#   1. the format check (scripts/format.sh --check),
#   2. the release build, warnings as errors, and the whole test suite,
#   3. the asan build (AddressSanitizer and UBSan, warnings as errors) and the same suite,
#   4. the Debian package (scripts/package.sh deb) installed into a scratch root and played from
#      there (tests/package/deb-test.sh),
#   5. when GD_FUZZ_SECONDS is set above 0, each fuzz harness for that many seconds (clang's
#      libFuzzer build: a third full build of the game, so not by default; the release and asan
#      suites above already replay every harness's stored inputs),
#   6. the browser build (scripts/web.sh --no-serve; its libraries are built from Debian's
#      sources once, into build/web-deps) and its tests in headless Chromium (scripts/web-test.sh).
# Builds and tests use every core of the machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh --dev
jobs="$(nproc)"
fuzz_seconds="${GD_FUZZ_SECONDS:-0}"

scripts/format.sh --check

# Window tests need a display; without one, give the suite a virtual X server.
run_suite() {
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset "$1" -j "$jobs"
  else
    ctest --preset "$1" -j "$jobs"
  fi
}

for preset in release asan; do
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  run_suite "$preset"
done

bash scripts/package.sh deb
bash tests/package/deb-test.sh

if [ "$fuzz_seconds" != 0 ]; then
  if command -v clang++ >/dev/null; then
    scripts/fuzz.sh "$fuzz_seconds"
  else
    echo "test: clang++ not found; the fuzz harnesses were not run" >&2
  fi
fi
GD_JOBS=$jobs bash scripts/web.sh --no-serve
bash scripts/web-test.sh
echo "test: all checks passed"
