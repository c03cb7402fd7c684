#!/usr/bin/env bash
# Builds the engines a user runs (obrix and obrix-plus), profile-guided and for this machine's CPU,
# in build/engine. The two-pass build runs again only when a C++ source, a
# header, the CMake file, the binary or the CPU setting changed since the
# last one (not when a test run writes beside the tools), so starting the
# engine again costs nothing. This folder is the engine's alone: the test
# command builds in build/release and build/sanitize.
#
# OBRIX_NATIVE=OFF builds for any x86-64 instead, for a binary that is to
# run on another machine; OBRIX_COMPILER=gcc builds with g++ instead of
# clang and llvm-bolt (see scripts/build-pgo.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build/engine
stamp="$dir/.profile-guided"
native="${OBRIX_NATIVE:-ON}"
setting="native=$native compiler=${OBRIX_COMPILER:-clang}"
if [ ! -x "$dir/obrix" ] || [ ! -x "$dir/obrix-plus" ] || [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$setting" ] ||
   [ "$dir/obrix" -nt "$stamp" ] ||
   [ -n "$(find CMakeLists.txt board movegen eval search frontend plus platform tools -newer "$stamp" -type f \
             \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt \) -print -quit)" ]; then
  OBRIX_NATIVE="$native" bash scripts/build-pgo.sh "$dir"
  echo "$setting" > "$stamp"
fi
