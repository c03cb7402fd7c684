#!/usr/bin/env bash
# Builds a profile-guided engine: an instrumented build runs the bench once
# to record where the search spends its time, then the final build uses that
# record to lay out the hot code. The search is the same (the bench signature
# does not change); only speed differs.
# Usage: scripts/build-pgo.sh [build directory, default build/pgo] [training bench depth, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir="${1:-build/pgo}"
depth="${2:-5}"
jobs="$(nproc)"
# The compiler needs an absolute profile folder; a relative build folder is
# taken from the project root, an absolute one as it stands.
case "$dir" in
  /*) profiles="$dir/profiles" ;;
  *) profiles="$PWD/$dir/profiles" ;;
esac
rm -rf "$profiles"
echo "== Instrumented build in $dir" >&2
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOBRIX_TESTS=OFF -DOBRIX_PGO=generate \
  -DOBRIX_NATIVE="${OBRIX_NATIVE:-OFF}" \
  -DOBRIX_PGO_DIR="$profiles" >/dev/null
cmake --build "$dir" --target obrix-bench obrix -j"$jobs" >/dev/null
echo "== Training run: obrix-bench $depth" >&2
"$dir/obrix-bench" "$depth" | tail -3 >&2
echo "== Final build" >&2
cmake -S . -B "$dir" -DOBRIX_PGO=use >/dev/null
cmake --build "$dir" --target obrix-bench obrix obrix-plus obrix-perft -j"$jobs" >/dev/null
echo "Built $dir/obrix and $dir/obrix-plus" >&2
