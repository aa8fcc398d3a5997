# Sourced by the scripts that build libraries from Debian's source packages (windows-deps.sh):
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
declare -A deb_source_updated=()

# deb_source_get LIST PACKAGE[/RELEASE] DIR: apt-get source into DIR through the list LIST (apt,
# bookworm's; next, trixie's), its package index refreshed once per run.
deb_source_get() {
  local d=$DEB_SOURCES/$1
  local opts=(-o "Dir::Etc::SourceList=$d/sources.list" -o "Dir::Etc::SourceParts=$d/parts"
    -o "Dir::State::Lists=$d/lists" -o "Dir::Cache=$d/cache")
  if [ -z "${deb_source_updated[$1]:-}" ]; then
    apt-get "${opts[@]}" -q update >&2 || return 1
    deb_source_updated[$1]=1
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
      echo "deb-source: the newest source of $pkg cannot be had; taking bookworm's" >&2
      if ! deb_source_get apt "$pkg/bookworm" "$dir"; then
        echo "deb-source: bookworm's source of $pkg cannot be had either; taking trixie's" >&2
        deb_source_get next "$pkg" "$dir" || return 1
      fi
    fi
    touch "$dir/.unpacked"
  fi
  local src
  src=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  [ -n "$src" ] || { echo "deb-source: no source folder for $pkg in $dir" >&2; return 1; }
  echo "$src"
}
