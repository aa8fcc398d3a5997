#!/usr/bin/env bash
# Sets up the machine, builds the release preset and runs the whole test suite, then the browser
# build's tests when that build is present.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
cmake --build --preset release
# Window tests need a display; without one, give the suite a virtual X server.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --preset release
else
  ctest --preset release
fi
# The browser build's tests, in headless Chromium, where that build exists (scripts/web.sh
# --no-serve makes it; a fresh clone has none, so CI skips them).
if [ -f build/web/gobbledorf.js ]; then
  bash scripts/web-test.sh
else
  echo "test: browser tests skipped: no browser build in build/web (scripts/web.sh --no-serve makes one)"
fi
