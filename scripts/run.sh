#!/usr/bin/env bash
# Sets up the machine, builds the game (the program and its generated assets, not the tests)
# and runs it; arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
echo "run: configuring the release build (build/release)"
cmake --preset release >/dev/null
echo "run: building the game and its assets"
cmake --build --preset release --target gobbledorf
exec build/release/gobbledorf "$@"
