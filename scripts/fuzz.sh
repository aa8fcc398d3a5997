#!/usr/bin/env bash
# Builds the fuzz harnesses (the `fuzz` preset: clang, libFuzzer, ASan and UBSan) and runs each
# for SECONDS (default 60), one after another. New inputs go to build/fuzz/corpus/NAME, never to
# the repository's seeds; a crash input lands in build/fuzz/crashes/ and the script fails.
# Keep a crash input as a regression case: copy it to tests/fuzz/NAME/regressions/ once mended.
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS]  (a whole number of seconds per harness)" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ not found (scripts/setup.sh --dev installs it)" >&2
  exit 1
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# Every folder of tests/fuzz with a seed corpus is a harness.
harnesses=()
for d in tests/fuzz/*/corpus; do harnesses+=("$(basename "$(dirname "$d")")"); done
crashes=build/fuzz/crashes
mkdir -p "$crashes"
failed=()
for h in "${harnesses[@]}"; do
  work="build/fuzz/corpus/$h"
  mkdir -p "$work"
  log="build/fuzz/$h.log"
  # The seeds and the inputs that once crashed start each run; new finds go to $work only.
  seeds=("tests/fuzz/$h/corpus")
  if [ -d "tests/fuzz/$h/regressions" ]; then seeds+=("tests/fuzz/$h/regressions"); fi
  echo "fuzz: $h for ${seconds} s"
  # -timeout: one input may take at most 10 s; -rss_limit_mb keeps a runaway input from the swap.
  if build/fuzz/tests/fuzz/fuzz_$h -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$crashes/$h-" -print_final_stats=1 "$work" "${seeds[@]}" >"$log" 2>&1; then
    grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | sed "s/^/fuzz: $h: /" || true
  else
    failed+=("$h")
    echo "fuzz: $h FAILED; the report:" >&2
    grep -v -E '^#[0-9]+[[:space:]]|^INFO:' "$log" | head -60 >&2
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: crashes in: ${failed[*]} (inputs in $crashes)" >&2
  exit 1
fi
echo "fuzz: all ${#harnesses[@]} harnesses ran ${seconds} s without a finding"
