#!/usr/bin/env bash
# The balancing report: many seeded games of the built-in player at each of its skills, headless
# and in parallel, for the shipped settings and for each --settings file given; then plots.
#
#   scripts/balance.sh [games] [jobs] [--settings FILE]...
#
# games: games per skill and settings (default 200); jobs: processes at once (default: half the
# cores). Writes build/balance/report.html (self-contained), games.csv and levels.csv. A settings
# file the game refuses stops the script before any game (exit 2, naming it); games that fail
# are named, left out of the figures, and make the script exit 1 once the report is written.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: scripts/balance.sh [games] [jobs] [--settings FILE]..." >&2
  exit 2
}

GAMES=200
JOBS=$(( ($(nproc) + 1) / 2 ))
SETTINGS=()
positional=0
while [ $# -gt 0 ]; do
  case "$1" in
    --settings)
      [ $# -ge 2 ] || usage
      [ -f "$2" ] || { echo "balance: no settings file '$2'" >&2; exit 2; }
      # A file in the source tree (where the games run) goes by its path in the tree, so that
      # messages and the report show no absolute path of this machine.
      f=$(realpath "$2")
      [[ "$f" != "$PWD"/* ]] || f=${f#"$PWD"/}
      SETTINGS+=("$f")
      shift 2 ;;
    -h|--help) usage ;;
    *)
      [[ "$1" =~ ^[1-9][0-9]*$ ]] || usage
      if [ $positional -eq 0 ]; then GAMES=$1; else JOBS=$1; fi
      positional=$((positional + 1))
      shift ;;
  esac
done

SKILLS=(novice casual expert)
# A game that outlasts this much play is cut off (and marked so in the figures).
MAX_SECONDS=1200
STEP=0.0166667

bash scripts/setup.sh --dev
cmake --preset release >/dev/null
cmake --build --preset release --target gobbledorf
PROGRAM=build/release/gobbledorf

OUT=build/balance
rm -rf "$OUT/runs"
mkdir -p "$OUT/runs"

# Each settings file once, for one frame, before any game: one the game refuses is named here.
for f in "${SETTINGS[@]}"; do
  if ! "$PROGRAM" --headless --render null --frames 1 --dt "$STEP" --settings "$f" --prefs "$OUT/runs/check.db" \
      > /dev/null 2> "$OUT/runs/check.err"; then
    echo "balance: the settings file '$f' fails: $(head -1 "$OUT/runs/check.err")" >&2
    exit 2
  fi
  rm -f "$OUT/runs/check.db"
done

# One line per game: variant label, settings file ("-" for the shipped ones), skill, seed.
JOBLIST=$OUT/runs/jobs.txt
: > "$JOBLIST"
variants=("shipped")
files=("-")
for f in "${SETTINGS[@]}"; do
  variants+=("$(basename "$f" .json)")
  files+=("$f")
done
for i in "${!variants[@]}"; do
  for skill in "${SKILLS[@]}"; do
    for ((seed = 1; seed <= GAMES; seed++)); do
      echo "${variants[$i]} ${files[$i]} $skill $seed" >> "$JOBLIST"
    done
  done
done

run_one() {
  local variant=$1 file=$2 skill=$3 seed=$4
  local dir=$OUT/runs/$variant/$skill
  mkdir -p "$dir"
  local extra=()
  [ "$file" = "-" ] || extra=(--settings "$file")
  # Each game starts from a fresh preference store, as on a first install.
  rm -f "$dir/$seed.db"
  if ! "$PROGRAM" --headless --render null --autoplay-skill "$skill" --seed "$seed" --dt "$STEP" \
      --games 1 --seconds "$MAX_SECONDS" --prefs "$dir/$seed.db" --stats "$dir/$seed.jsonl" \
      "${extra[@]}" > /dev/null 2> "$dir/$seed.err"; then
    echo "balance: $variant $skill seed $seed failed: $(head -1 "$dir/$seed.err")" >&2
    : > "$dir/$seed.failed"
  fi
  rm -f "$dir/$seed.db"
}
export -f run_one
export OUT PROGRAM STEP MAX_SECONDS

total=$(wc -l < "$JOBLIST")
echo "balance: $total games (${#variants[@]} settings x ${#SKILLS[@]} skills x $GAMES), $JOBS at a time"
export LP_NUM_THREADS=1
xargs -P "$JOBS" -L 1 bash -c 'run_one "$@"' _ < "$JOBLIST"

labels=()
for i in "${!variants[@]}"; do labels+=("${variants[$i]}=${files[$i]}"); done
/usr/bin/python3 scripts/balance_report.py "$OUT" "$MAX_SECONDS" "${labels[@]}"
echo "balance: wrote $OUT/report.html, $OUT/games.csv and $OUT/levels.csv"

status=0
for i in "${!variants[@]}"; do
  failed=$(find "$OUT/runs/${variants[$i]}" -name '*.failed' 2>/dev/null | wc -l)
  if [ "$failed" -gt 0 ]; then
    echo "balance: $failed of $(( ${#SKILLS[@]} * GAMES )) games of '${variants[$i]}' (${files[$i]}) failed;" \
      "see $OUT/runs/${variants[$i]}/*/*.err" >&2
    status=1
  fi
done
exit $status
