#!/usr/bin/env bash
# Builds the Release engine, profile-guided, and starts it, ready for UCI on
# standard input. The two-pass build runs again only when a source file or
# the binary changed since the last one.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/release
stamp="$dir/.profile-guided"
if [ ! -x "$dir/obrix" ] || [ ! -f "$stamp" ] || [ "$dir/obrix" -nt "$stamp" ] ||
   [ -n "$(find CMakeLists.txt board movegen eval search frontend platform tools -newer "$stamp" -type f -print -quit)" ]; then
  bash scripts/build-pgo.sh "$dir"
  touch "$stamp"
fi
exec "$dir/obrix"
