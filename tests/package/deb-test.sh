#!/usr/bin/env bash
# Checks the Debian package scripts/package.sh made, as a player's machine would meet it:
#   1. lintian reports no error (its other findings are printed);
#   2. apt can install it here, its dependencies resolved from Debian's archive (a simulation);
#   3. it holds the program, the data folder, the desktop entry, the icons at the usual sizes,
#      the AppStream metadata, the manual page, the copyright and the changelog, and the desktop
#      entry and the metadata pass their validators;
#   4. unpacked into a scratch root, the installed program plays its headless demo from the
#      installed files only: the repository is hidden from it (a private mount namespace), it
#      runs from / with a fresh home, and it must say it took its data from the scratch root,
#      print its summary, exit 0 and leave the demo's picture in the user's data folder.
#
#   tests/package/deb-test.sh [PACKAGE.deb]     (default: the one in dist/)
set -euo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
deb=${1:-$(ls dist/gobbledorf_*.deb 2>/dev/null | head -n 1)}
[ -f "$deb" ] || { echo "deb-test: no package (scripts/package.sh deb makes one)" >&2; exit 1; }
deb=$(realpath "$deb")
work=$(mktemp -d /tmp/gd_deb_test_XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "deb-test: $*" >&2; exit 1; }

echo "deb-test: lintian $(basename "$deb")"
lintian --info "$deb" >"$work/lintian.txt" 2>&1 || true
grep -v "running with root privileges" "$work/lintian.txt" | grep -E "^[EWIPX]:" || echo "deb-test: lintian: no findings"
if grep -q "^E:" "$work/lintian.txt"; then fail "lintian reports errors"; fi

echo "deb-test: apt-get install --simulate"
apt-get install --simulate -q "$deb" >"$work/apt.txt" 2>&1 || { cat "$work/apt.txt"; fail "apt cannot install the package"; }
grep -q "^Inst gobbledorf " "$work/apt.txt" || { cat "$work/apt.txt"; fail "apt would not install gobbledorf"; }

dpkg-deb -x "$deb" "$work/root"
r=$work/root
for f in usr/games/gobbledorf usr/share/games/gobbledorf/content/settings.json \
         usr/share/games/gobbledorf/assets/textures/bg.png usr/share/applications/gobbledorf.desktop \
         usr/share/metainfo/gobbledorf.metainfo.xml usr/share/man/man6/gobbledorf.6.gz \
         usr/share/doc/gobbledorf/copyright usr/share/doc/gobbledorf/changelog.gz; do
  [ -f "$r/$f" ] || fail "the package holds no /$f"
done
for side in 16 22 24 32 48 64 128 256 512; do
  icon=$r/usr/share/icons/hicolor/${side}x${side}/apps/gobbledorf.png
  [ -f "$icon" ] || fail "no ${side}x${side} icon"
  file -b "$icon" | grep -q "PNG image data, $side x $side," || fail "the ${side}x${side} icon is $(file -b "$icon")"
done
desktop-file-validate "$r/usr/share/applications/gobbledorf.desktop" || fail "the desktop entry does not validate"
# The one warning expected: the component's ID is its plain name, as the project has no domain
# of its own to form a reverse-DNS name from.
appstreamcli validate --no-net "$r/usr/share/metainfo/gobbledorf.metainfo.xml" >"$work/appstream.txt" 2>&1 || true
cat "$work/appstream.txt"
if grep -q "^E:" "$work/appstream.txt"; then fail "the AppStream metadata has errors"; fi
zcat "$r/usr/share/man/man6/gobbledorf.6.gz" | grep -q -- '\\-\\-autoplay' || fail "the manual page lists no options"

echo "deb-test: the installed program plays its demo from $r"
mkdir -p "$work/home"
play=(env -i PATH=/usr/bin:/bin HOME="$work/home" "$r/usr/games/gobbledorf" --verbose)
# The repository (and the build in it) hidden behind an empty folder, when the kernel lets this
# user have a mount namespace of its own.
if unshare -rm true 2>/dev/null; then
  (cd / && unshare -rm sh -c 'mount -t tmpfs none "$0" && exec "$@"' "$ROOT" "${play[@]}") >"$work/run.txt" 2>&1 ||
    { tail -n 20 "$work/run.txt"; fail "the demo failed"; }
else
  echo "deb-test: no mount namespace here: the repository stays visible, the log line below decides"
  (cd / && "${play[@]}") >"$work/run.txt" 2>&1 || { tail -n 20 "$work/run.txt"; fail "the demo failed"; }
fi
grep -q "data: content from $r/usr/share/games/gobbledorf/content, generated assets from $r/usr/share/games/gobbledorf/assets" \
  "$work/run.txt" || { grep "data:" "$work/run.txt"; fail "the program did not take its data from the installed files"; }
summary=$(grep '^{' "$work/run.txt" | tail -n 1)
echo "deb-test: summary $summary"
python3 -c 'import json, sys; s = json.loads(sys.argv[1]); sys.exit(not (s["seconds"] >= 60 and s["scene"] == "Gobbledorf" and s["birdsThrown"] > 0))' \
  "$summary" || fail "the demo did not play 60 seconds of the game"

file -b "$work/home/.local/share/gobbledorf/demo.png" | grep -q "PNG image data" || fail "no demo picture"
if grep -qi "error\|cannot\|missing" "$work/run.txt"; then
  grep -i "error\|cannot\|missing" "$work/run.txt" | head -n 5
  fail "the demo reported a problem"
fi
echo "deb-test: the package installs and plays"
