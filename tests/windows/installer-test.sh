#!/usr/bin/env bash
# Installs the Windows installer (dist/, scripts/package-windows.sh makes it) under Wine in a
# fresh prefix of its own, as a player would, and checks it: the game's files, the Start-menu
# entry and the "Installed apps" entry are there; the installed game plays (autoplay, in a window
# on a virtual display) from its own folder and writes its last frame; the uninstaller removes
# the game and its entries and keeps the player's data (the game's first start made it); the zip,
# unpacked, runs from its own folder. Leaves a picture of the desktop with the game's window in
# build/windows/installer-test/desktop.png.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" bash "$0" "$@"
fi
setup=$(ls dist/gobbledorf-*-windows-x86_64-setup.exe 2>/dev/null | tail -n 1)
[ -n "$setup" ] || { echo "installer-test: no installer in dist/ (scripts/package-windows.sh makes it)" >&2; exit 1; }
work=$PWD/build/windows/installer-test
rm -rf "$work" && mkdir -p "$work"
export WINEPREFIX=$work/wine WINEDEBUG=-all
run() { tests/windows/wine-run.sh "$@"; }
unix() { run winepath -u "$1" 2>/dev/null | tr -d '\r'; }
failures=0
fail() {
  echo "installer-test: FAILED: $*" >&2
  failures=$((failures + 1))
}

echo "installer-test: installing $(basename "$setup")"
run "$setup" /S
local_appdata=$(run cmd /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')
appdata=$(run cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
dir="$local_appdata\\Programs\\Gobbledorf"
installed=$(unix "$dir")
for f in gobbledorf.exe uninstall.exe gobbledorf.ico LICENSE.txt content/settings.json fonts/DejaVuSans.ttf; do
  [ -f "$installed/$f" ] || fail "no $f in $installed"
done
[ -d "$installed/assets/textures" ] || fail "no assets in $installed"
shortcut=$(unix "$appdata\\Microsoft\\Windows\\Start Menu\\Programs\\Gobbledorf.lnk")
[ -f "$shortcut" ] && echo "  Start menu: $shortcut" || fail "no Start-menu entry at $shortcut"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Gobbledorf'
if run reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r' | grep -q 'uninstall.exe'; then
  echo "  Installed apps: $(run reg query "$key" /v DisplayName 2>/dev/null | tr -d '\r' | grep DisplayName | xargs)"
else
  fail "no uninstall entry under $key"
fi

echo "installer-test: playing the installed game"
# On a Wine desktop of its own (which draws the window's frame, title and icon), from a folder of
# its own, so that only the installed files can serve it.
cd "$work"
"$OLDPWD/tests/windows/wine-run.sh" explorer /desktop=Gobbledorf,1280x800 "$installed/gobbledorf.exe" --autoplay \
  --seed 7 --dt 0.0166667 --seconds 40 --size 960x600 --screenshot "$work/last-frame.png" --log "$work/game.log" &
game=$!
for _ in $(seq 1 300); do
  grep -q "scene 'Loading' loaded" "$work/game.log" 2>/dev/null && break
  sleep 0.1
done
# The window once it has played a while, with the rest of the desktop.
sleep 5
import -window root "$work/desktop.png" 2>/dev/null || true
wait "$game" || true
cd "$OLDPWD"
grep -q "data: content from .*Programs.Gobbledorf.content" "$work/game.log" ||
  fail "the installed game did not take its content from its own folder: $(grep 'data:' "$work/game.log")"
[ -s "$work/last-frame.png" ] && echo "  last frame: $work/last-frame.png, desktop: $work/desktop.png" ||
  fail "no last frame written"

echo "installer-test: uninstalling"
# _?= keeps the uninstaller in place, so that it is done when it returns.
run "$installed/uninstall.exe" /S "_?=$dir"
rm -f "$installed/uninstall.exe"
rmdir "$installed" 2>/dev/null || true
[ ! -e "$installed" ] || fail "the game's folder is still there: $(find "$installed" | head -n 5)"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is still there"
if run reg query "$key" >/dev/null 2>&1; then fail "the uninstall entry is still there"; fi
data=$(unix "$appdata\\Gobbledorf")
[ -f "$data/prefs.db" ] && echo "  the player's data kept: $data" || fail "the player's data is gone from $data"

zip=${setup%-setup.exe}.zip
echo "installer-test: the zip, unpacked under a name outside any code page"
unpacked="$work/Zoë Spiele"
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
if (cd "$work" && "$OLDPWD/tests/windows/wine-run.sh" "$unpacked/Gobbledorf/gobbledorf.exe" --headless --autoplay \
  --dt 0.0166667 --seconds 10 --log "$work/zip.log" --summary >"$work/zip-summary.txt" 2>&1); then
  grep -q "data: content from .*Zoë Spiele.Gobbledorf.content" "$work/zip.log" &&
    echo "  $(tr -d '\r' <"$work/zip-summary.txt" | tail -n 1)" ||
    fail "the unpacked game did not take its content from its folder: $(grep 'data:' "$work/zip.log")"
else
  fail "the unpacked game did not run: $(cat "$work/zip-summary.txt")"
fi

if [ "$failures" -ne 0 ]; then
  echo "installer-test: $failures check(s) failed" >&2
  exit 1
fi
echo "installer-test: the installer installs, the game plays, the uninstaller removes it; the zip runs unpacked"
