#!/usr/bin/env bash
# Builds the Debian package obrix_VERSION_ARCH.deb: the engines profile-
# guided for any x86-64 (not for this machine's processor), the tools, the
# manual pages and the web board with its npm packages bundled now, so that
# the package needs only nodejs at run time. The version is CMake's
# project version; CHANGELOG.md must start with it.
# Usage: scripts/package.sh [--build DIR] [OUTDIR]
#   DIR: the build folder (default build/package); OUTDIR: where the .deb
#   goes (default build). Relative paths are taken from the project root.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/package
out=build
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build="${2:?--build needs a folder}"; shift 2 ;;
    -*) echo "usage: scripts/package.sh [--build DIR] [OUTDIR]" >&2; exit 2 ;;
    *) out="$1"; shift ;;
  esac
done
build="$(realpath -m "$build")"
out="$(realpath -m "$out")"
bash scripts/deps.sh package
maintainer="${OBRIX_MAINTAINER:-The Obrix developers <obrix@example.org>}"

OBRIX_NATIVE=OFF OBRIX_COMPILER=gcc bash scripts/build-pgo.sh "$build"
echo "== The board's npm packages" >&2
cmake -S . -B "$build" -DOBRIX_BOARD=ON >/dev/null
cmake --build "$build" --target obrix-board-packages >/dev/null

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
# The release notes' first heading: "## VERSION — YYYY-MM-DD".
heading="$(grep -m1 '^## ' CHANGELOG.md)"
if [[ ! "$heading" =~ ^"## "([0-9.]+)" — "([0-9]{4}-[0-9]{2}-[0-9]{2})$ ]] || [ "${BASH_REMATCH[1]}" != "$version" ]; then
  echo "package: CHANGELOG.md must start with \"## $version — DATE\", not \"$heading\"" >&2
  exit 1
fi
released="$(date -u -R -d "${BASH_REMATCH[2]}")"
# No file in the package is dated after its release (dpkg-deb clamps to it).
SOURCE_DATE_EPOCH="$(date -u -d "${BASH_REMATCH[2]}" +%s)"
export SOURCE_DATE_EPOCH
arch="$(dpkg --print-architecture)"

echo "== Staging obrix $version" >&2
# The staging root sits where dpkg-shlibdeps looks for a package's files.
stage="$build/deb/debian/obrix"
rm -rf "$build/deb"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
engines=("$stage"/usr/games/obrix "$stage"/usr/games/obrix-plus "$stage"/usr/bin/obrix-perft "$stage"/usr/bin/obrix-bench)
strip --strip-unneeded --remove-section=.comment --remove-section=.note "${engines[@]}"

# Debian's layout: compressed manual pages and notes, the license as the
# machine-readable copyright file, and a changelog in Debian's own format
# for this version (its lines are the first section of CHANGELOG.md).
doc="$stage/usr/share/doc/obrix"
find "$stage/usr/share/man" -type f -exec gzip -9n {} +
rm "$doc/LICENSE"
gzip -9n "$doc/CHANGELOG.md"
cp packaging/copyright "$doc/copyright"
{
  echo "obrix ($version) unstable; urgency=medium"
  echo
  awk '/^## /{n++; next} n==1 && /^- /{sub(/^- /, "  * "); print; next} n==1 && /^  /{print "  " $0}' CHANGELOG.md
  echo
  echo " -- $maintainer  $released"
} | gzip -9n >"$doc/changelog.gz"

find "$stage" -type d -exec chmod 755 {} +
find "$stage" -type f -exec chmod 644 {} +
chmod 755 "$stage"/usr/games/* "$stage"/usr/bin/* "$stage"/usr/share/obrix/web/server.js

# The libraries the engines link, named as dpkg-shlibdeps names them (it
# wants a source package's control file above the staging root).
printf 'Source: obrix\n\nPackage: obrix\nArchitecture: any\n' >"$build/deb/debian/control"
depends="$(cd "$build/deb" && dpkg-shlibdeps -O "${engines[@]}" | sed -n 's/^shlibs:Depends=//p')"

mkdir -p "$stage/DEBIAN"
(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$stage/DEBIAN/md5sums"
cat >"$stage/DEBIAN/control" <<EOF
Package: obrix
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends, nodejs (>= 18)
Recommends: scid-data
Section: games
Priority: optional
Description: chess engine speaking UCI, with a board to play in the browser
 Obrix is a chess engine in two editions on one search: obrix-plus reads
 the whole UCI protocol (every go keyword, options, pondering, multi-line
 analysis) for chess interfaces such as xboard through polyglot, and
 obrix reads the classic engine's fixed command shapes.
 .
 obrix-board serves a board in the browser to play against the engine on
 a clock, analyse, review a game and keep the games played. obrix-perft
 and obrix-bench check the move generation and the search.
EOF

mkdir -p "$out"
deb="$out/obrix_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "Built $deb ($(du -k "$deb" | cut -f1) KiB)" >&2
