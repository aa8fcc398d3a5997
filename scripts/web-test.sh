#!/usr/bin/env bash
# Runs the browser build's tests in headless Chromium (tests/web, puppeteer-core from npm on the
# system's chromium). The browser build must exist (scripts/web.sh --no-serve makes it); it is
# brought up to date first. Arguments go to node's test runner (e.g. --test-name-pattern=reload).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/web/site/index.html ]; then
  echo "web-test: no browser build in build/web (scripts/web.sh --no-serve makes one)" >&2
  exit 1
fi
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --build --preset web
if ! command -v chromium >/dev/null && [ -z "${CHROMIUM:-}" ]; then
  bash scripts/setup.sh chromium
fi
# The test's own node modules, once per lock file.
if [ ! -f tests/web/node_modules/.package-lock.json ] ||
   [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
cd tests/web
exec node --test --test-concurrency=1 "$@" ./*.test.mjs
