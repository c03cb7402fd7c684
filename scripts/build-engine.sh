#!/usr/bin/env bash
# Builds the engine a user runs, profile-guided, in build/engine. The two-pass
# build runs again only when a C++ source, a header, the CMake file or the
# binary changed since the last one (not when a test run writes beside the
# tools), so starting the engine again costs nothing. This folder is the
# engine's alone: the test command builds in build/release and build/sanitize.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/engine
stamp="$dir/.profile-guided"
if [ ! -x "$dir/obrix" ] || [ ! -f "$stamp" ] || [ "$dir/obrix" -nt "$stamp" ] ||
   [ -n "$(find CMakeLists.txt board movegen eval search frontend platform tools -newer "$stamp" -type f \
             \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt \) -print -quit)" ]; then
  bash scripts/build-pgo.sh "$dir"
  touch "$stamp"
fi
