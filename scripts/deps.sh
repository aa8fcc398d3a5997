# Sourced by the scripts that build libraries from Debian's source packages for another target
# (web-deps.sh, windows-deps.sh), once each: the caller sets DEPS_NAME (its name in messages),
# DEPS (its folder under build/: build/, stamps/ and the prefix), PREFIX, JOBS, DEPS_STEPS (how
# many libraries it builds), DEPS_CMAKE (the command that configures a CMake project for the
# target) and optionally DEPS_FLAGS (CMake options for every library), then builds each library
# with deps_cmake, or with deps_todo, deps_begin and deps_finish around its own commands. A
# library's stamp holds the options it was built with: it is built again when they change (or its
# stamp is removed).
#
# deb_source PACKAGE unpacks Debian's source of PACKAGE once, under build/deb-sources/src, and
# prints its folder.
#
# apt-get source runs on this project's own sources lists and state folders (build/deb-sources),
# passed through apt's options, so the system's sources and package lists stay as they are.
# The sources are shared by every build that needs them; a package is fetched again only when its
# folder is removed. A package whose bookworm source the mirror does not hold (openal-soft's
# tarball is missing from some) is taken from the next release, trixie, through a second list of
# its own, so that every other package stays bookworm's.

DEB_SOURCES=${DEB_SOURCES:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/deb-sources}
DEB_SOURCE_KEYRING=/usr/share/keyrings/debian-archive-keyring.gpg
for list in apt next; do
  mkdir -p "$DEB_SOURCES/$list"/{lists/partial,cache/archives/partial,parts}
done
mkdir -p "$DEB_SOURCES/src"
cat >"$DEB_SOURCES/apt/sources.list" <<EOF
deb-src [signed-by=$DEB_SOURCE_KEYRING] http://deb.debian.org/debian bookworm main
deb-src [signed-by=$DEB_SOURCE_KEYRING] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=$DEB_SOURCE_KEYRING] http://deb.debian.org/debian-security bookworm-security main
EOF
cat >"$DEB_SOURCES/next/sources.list" <<EOF
deb-src [signed-by=$DEB_SOURCE_KEYRING] http://deb.debian.org/debian trixie main
EOF

# deb_source_get LIST PACKAGE[/RELEASE] DIR: apt-get source into DIR through the list LIST (apt,
# bookworm's; next, trixie's), its package index refreshed once per run. deb_source runs in a
# subshell ($(...)), so the run that refreshed a list is written beside it: its shell's $$.
deb_source_get() {
  local d=$DEB_SOURCES/$1
  local opts=(-o "Dir::Etc::SourceList=$d/sources.list" -o "Dir::Etc::SourceParts=$d/parts"
    -o "Dir::State::Lists=$d/lists" -o "Dir::Cache=$d/cache")
  if [ "$(cat "$d/updated-by" 2>/dev/null)" != "$$" ]; then
    apt-get "${opts[@]}" -q update >&2 || return 1
    echo "$$" >"$d/updated-by"
  fi
  rm -rf "$3" && mkdir -p "$3"
  (cd "$3" && apt-get "${opts[@]}" -q source "$2" >&2)
}

# deb_source PACKAGE: the folder of Debian's unpacked source of PACKAGE. When the newest version
# cannot be had (a mirror without it), the one of the bookworm release is taken, and when that
# cannot be had either, trixie's.
deb_source() {
  local pkg=$1 dir=$DEB_SOURCES/src/$1
  if [ ! -f "$dir/.unpacked" ]; then
    if ! deb_source_get apt "$pkg" "$dir"; then
      echo "$DEPS_NAME: the newest source of $pkg cannot be had; taking bookworm's" >&2
      if ! deb_source_get apt "$pkg/bookworm" "$dir"; then
        echo "$DEPS_NAME: bookworm's source of $pkg cannot be had either; taking trixie's" >&2
        deb_source_get next "$pkg" "$dir" || return 1
      fi
    fi
    touch "$dir/.unpacked"
  fi
  local src
  src=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$src" ] || { echo "$DEPS_NAME: no source folder for $pkg in $dir" >&2; return 1; }
  echo "$src"
}

mkdir -p "$DEPS"/{build,stamps} "$PREFIX"
declare -p DEPS_FLAGS >/dev/null 2>&1 || DEPS_FLAGS=()
deps_step=0
deps_started=$SECONDS

# deps_todo PACKAGE [OPTIONS]: counts PACKAGE in the list; true when it is still to be built,
# false when its stamp says it was built before with the same OPTIONS.
deps_todo() {
  deps_step=$((deps_step + 1))
  [ ! -f "$DEPS/stamps/$1" ] || [ "$(cat "$DEPS/stamps/$1")" != "${2:-}" ]
}
# deps_begin TEXT: announces the library being built with its place in the list.
deps_begin() {
  deps_started=$SECONDS
  echo "$DEPS_NAME: [$deps_step/$DEPS_STEPS] $1"
}
# deps_finish PACKAGE [OPTIONS]: the library is built; its stamp keeps it with the options it was
# built with.
deps_finish() {
  printf '%s\n' "${2:-}" >"$DEPS/stamps/$1"
  echo "$DEPS_NAME:   $1 done in $((SECONDS - deps_started)) s"
}

# deps_progress PACKAGE LOG: copies a build's output into LOG and shows how far it got: ninja's
# [done/total] every tenth of the way (one line rewritten in place on a terminal), and for other
# builds a line every 30 s.
deps_progress() {
  local pkg=$1 log=$2 line shown=-1 last=$SECONDS tty=0
  [ -t 1 ] && tty=1
  while IFS= read -r line; do
    printf '%s\n' "$line" >>"$log"
    if [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
      local done=${BASH_REMATCH[1]} total=${BASH_REMATCH[2]}
      local tenth=$((done * 10 / total))
      if [ $tty -eq 1 ]; then
        printf '\r%s:   %s: %d of %d steps' "$DEPS_NAME" "$pkg" "$done" "$total"
      elif [ "$tenth" -gt "$shown" ]; then
        echo "$DEPS_NAME:   $pkg: $done of $total steps"
      fi
      shown=$tenth
    elif [ $((SECONDS - last)) -ge 30 ]; then
      echo "$DEPS_NAME:   $pkg: still building ($((SECONDS - deps_started)) s)"
      last=$SECONDS
    fi
  done
  [ $tty -eq 1 ] && [ "$shown" -ge 0 ] && echo
  return 0
}

# deps_cmake PACKAGE [--source DIR] [cmake options...]: configures (with DEPS_CMAKE), builds and
# installs one CMake library into the prefix, from Debian's source of PACKAGE or from DIR, and
# stamps it. Its output goes to build/PACKAGE.log, whose end is shown when a step fails.
deps_cmake() {
  local pkg=$1 src="" given=""
  shift
  if [ "${1:-}" = --source ]; then
    given=$2
    shift 2
  fi
  local flags=("${DEPS_FLAGS[@]}" "$@")
  deps_todo "$pkg" "${flags[*]}" || return 0
  if [ -n "$given" ]; then
    src=$given
  else
    src=$(deb_source "$pkg") || { echo "$DEPS_NAME: cannot get the source of $pkg" >&2; exit 1; }
  fi
  deps_begin "building $pkg from $(basename "$src")"
  local log=$DEPS/build/$pkg.log
  rm -rf "$DEPS/build/$pkg"
  "${DEPS_CMAKE[@]}" -S "$src" -B "$DEPS/build/$pkg" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_POLICY_DEFAULT_CMP0077=NEW "${flags[@]}" >"$log" 2>&1 ||
    { tail -n 40 "$log"; exit 1; }
  cmake --build "$DEPS/build/$pkg" -j "$JOBS" 2>&1 | deps_progress "$pkg" "$log" &&
    cmake --install "$DEPS/build/$pkg" >>"$log" 2>&1 ||
    { tail -n 40 "$log"; exit 1; }
  deps_finish "$pkg" "${flags[*]}"
}
