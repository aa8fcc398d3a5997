#!/usr/bin/env bash
# Tests the Windows build (scripts/windows.sh makes it) under Wine, headless (under Xvfb when
# there is no display), in a Wine prefix of the build's own (build/windows/wine):
#   1. the unit tests, as Windows executables (ctest --preset windows); the ones that draw run on
#      Wine's OpenGL over Mesa; the tests that start the program as a POSIX process are not built;
#   2. the program: seeded autoplay games end with the same --summary as the Linux build's
#      (build/release/gobbledorf, built first when missing), a replay the Linux build recorded
#      verifies, a headless screenshot is written, the best score is kept across a restart in the
#      default data folder (%APPDATA%\Gobbledorf), and files under names outside any code page
#      are written where they were asked for.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
export WINEPREFIX=${WINEPREFIX:-$PWD/build/windows/wine} WINEDEBUG=-all
exe=build/windows/gobbledorf.exe
[ -f "$exe" ] || { echo "windows-test: no $exe (scripts/windows.sh builds it)" >&2; exit 1; }

# A Wine server left from an earlier run keeps its desktop on that run's display, where no
# window opens any more: the prefix's server is ended first.
wineserver -k 2>/dev/null || true

echo "windows-test: unit tests under Wine"
ctest --preset windows -j "${GD_JOBS:-$(nproc)}" | tee build/windows/ctest.log | grep -v "^ALSA lib"
# The tests that draw skip where no GL context opens; here they must not. Expected to skip: the
# OpenGL ES variants (WGL opens no ES context), the window test without a display (there always
# is one), the read-only file test when Wine runs as root (permissions do not bind it), and the
# Ogg test's writer (this build's libsndfile writes no Ogg; the game reads it with stb_vorbis).
skipped=$(grep -F '***Skipped' build/windows/ctest.log | grep -v -e GLES3 -e WithoutADisplay -e ReadOnlyFile -e LoadsAnOggWhenThereIsNoWav || true)
if [ -n "$skipped" ]; then
  echo "$skipped" >&2
  echo "windows-test: tests that draw were skipped: Wine found no OpenGL on this display" >&2
  exit 1
fi

if [ ! -x build/release/gobbledorf ]; then
  echo "windows-test: building the Linux program to compare with"
  cmake --preset release >/dev/null
  cmake --build --preset release --target gobbledorf
fi
linux=build/release/gobbledorf
scratch=build/windows/program-checks
rm -rf "$scratch" && mkdir -p "$scratch"
failures=0
fail() {
  echo "windows-test: FAILED: $*" >&2
  failures=$((failures + 1))
}
# windows ARGS...: the Windows program under Wine, its output without the CRs of Windows' lines.
windows() { tests/windows/wine-run.sh "$exe" "$@" 2>"$scratch/stderr" | tr -d '\r'; }

echo "windows-test: seeded games against the Linux build"
while read -r seed skill seconds; do
  args=(--headless --autoplay-skill "$skill" --seed "$seed" --dt 0.0166667 --seconds "$seconds" --summary)
  want=$("$linux" "${args[@]}" --prefs "$scratch/linux-$seed.db" 2>/dev/null | tail -n 1)
  got=$(windows "${args[@]}" --prefs "$scratch/windows-$seed.db" | tail -n 1) || true
  if [ "$want" = "$got" ]; then
    echo "  seed $seed ($skill, ${seconds} s): $got"
  else
    fail "seed $seed ($skill): Linux $want, Windows $got"
  fi
done <<'GAMES'
7 casual 600
3 novice 900
13 expert 600
GAMES

echo "windows-test: a replay recorded on Linux, verified on Windows"
score=$("$linux" --headless --autoplay --seed 21 --dt 0.0166667 --games 1 --seconds 900 --record "$scratch/linux.replay" \
  --summary 2>/dev/null | tail -n 1 | python3 -c 'import json, sys; print(json.load(sys.stdin)["score"])')
if out=$(windows --verify "$scratch/linux.replay" --expect-score "$score"); then
  echo "  $out"
else
  fail "the Linux replay does not verify on Windows: $out $(cat "$scratch/stderr")"
fi

echo "windows-test: a headless screenshot"
windows --headless --autoplay --seed 7 --dt 0.0166667 --seconds 20 --screenshot "$scratch/shot.png" >/dev/null || true
if python3 - "$scratch/shot.png" <<'PY'; then
import struct, sys
data = open(sys.argv[1], "rb").read()
ok = data[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", data[16:24]) == (1280, 720)
sys.exit(0 if ok else 1)
PY
  echo "  $scratch/shot.png: a 1280x720 PNG"
else
  fail "no 1280x720 PNG in $scratch/shot.png"
fi

echo "windows-test: the best score across a restart, in the default data folder"
appdata=$(tests/windows/wine-run.sh cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
store=$(tests/windows/wine-run.sh winepath -u "$appdata\\Gobbledorf\\prefs.db" 2>/dev/null)
rm -f "$store" "$store-wal" "$store-shm"
first=$(windows --headless --autoplay --seed 7 --dt 0.0166667 --seconds 200 --summary | tail -n 1) || true
again=$(windows --headless --frames 1 --summary | tail -n 1) || true
best() { python3 -c 'import json, sys; print(json.loads(sys.argv[1])["best"])' "$1"; }
if [ -f "$store" ] && [ "$(best "$first")" -gt 0 ] && [ "$(best "$first")" = "$(best "$again")" ]; then
  echo "  best $(best "$again") kept in $appdata\\Gobbledorf\\prefs.db"
else
  fail "best score not kept: first run $first, restart $again, store $store"
fi

echo "windows-test: files under names outside any code page"
named="$scratch/Zoë Жук 中文"
mkdir -p "$named"
if windows --headless --autoplay --seed 7 --dt 0.0166667 --seconds 5 --prefs "$named/store/prefs.db" \
  --screenshot "$named/shot.png" --log "$named/log.txt" >/dev/null; then
  for f in store/prefs.db shot.png log.txt; do
    [ -s "$named/$f" ] || fail "nothing written to $named/$f"
  done
  echo "  $named: store/prefs.db, shot.png, log.txt"
else
  fail "the run with files under $named: $(cat "$scratch/stderr")"
fi

if [ "$failures" -ne 0 ]; then
  echo "windows-test: $failures check(s) failed" >&2
  exit 1
fi
echo "windows-test: all Windows checks passed"
