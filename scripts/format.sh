#!/usr/bin/env bash
# Formats every C++ source of the repository with clang-format 14 and the root .clang-format.
#   scripts/format.sh          rewrites the files that are not formatted and names them
#   scripts/format.sh --check  changes nothing; lists them and fails when there are any
set -euo pipefail
cd "$(dirname "$0")/.."
mode=fix
case "${1:-}" in
  "") ;;
  --check) mode=check ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac
# Another version formats differently; the check must give the same answer on every machine.
formatter=""
for c in clang-format-14 clang-format; do
  if command -v "$c" >/dev/null && "$c" --version | grep -q "version 14\."; then formatter="$c"; break; fi
done
if [ -z "$formatter" ]; then
  echo "format: clang-format 14 not found (scripts/setup.sh --dev installs clang-format-14)" >&2
  exit 1
fi
# Tracked files and new ones not yet added, without what .gitignore leaves out (build trees).
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | sort -u | while read -r f; do [ -f "$f" ] && echo "$f"; done)
[ ${#files[@]} -gt 0 ] || exit 0
# Each unformatted spot is reported as "FILE:LINE:COL: error: code should be clang-formatted".
mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
  { xargs -0 -n 20 -P "$(nproc)" "$formatter" --style=file --dry-run -Werror 2>&1 >/dev/null || true; } |
  grep -oE '^[^:[:space:]]+:[0-9]+:[0-9]+: error' | cut -d: -f1 | sort -u)
if [ ${#unformatted[@]} -eq 0 ]; then
  echo "format: all ${#files[@]} files already formatted"
  exit 0
fi
if [ "$mode" = fix ]; then
  printf '%s\0' "${unformatted[@]}" | xargs -0 -n 50 -P "$(nproc)" "$formatter" -i --style=file
  printf 'format: rewrote %s\n' "${unformatted[@]}"
  echo "format: rewrote ${#unformatted[@]} of ${#files[@]} files"
  exit 0
fi
printf 'format: not formatted: %s\n' "${unformatted[@]}" >&2
echo "format: ${#unformatted[@]} file(s); scripts/format.sh rewrites them" >&2
exit 1
