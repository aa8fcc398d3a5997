#!/usr/bin/env bash
# Sets up the machine, builds the release preset and runs the game; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
exec build/release/gobbledorf "$@"
