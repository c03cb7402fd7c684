#!/usr/bin/env bash
# Builds a profile-guided engine: an instrumented build runs the bench once
# to record where the search spends its time, then the final build uses that
# record to lay out the hot code. The search is the same (the bench signature
# does not change); only speed differs.
# Usage: scripts/build-pgo.sh [build directory, default build/pgo] [training bench depth, default 5]
#
# OBRIX_COMPILER=clang (the default) builds with LLVM's clang, lld and
# llvm-profdata of one version, 16 or newer, and then lets llvm-bolt lay out
# the linked engines by a run of each; as root it installs them from Debian.
# Where they are missing it says so in one line and builds with g++, as
# OBRIX_COMPILER=gcc does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir="${1:-build/pgo}"
depth="${2:-5}"
jobs="$(nproc)"
compiler="${OBRIX_COMPILER:-clang}"
# The compiler needs an absolute profile folder; a relative build folder is
# taken from the project root, an absolute one as it stands.
case "$dir" in
  /*) profiles="$dir/profiles" ;;
  *) profiles="$PWD/$dir/profiles" ;;
esac

# The newest LLVM whose compiler, linker, archiver and profile merger are all
# there; llvm-bolt of the same version is used when it is there too.
find_llvm() {
  local v t
  for v in 19 18 17 16; do
    llvm="/usr/lib/llvm-$v/bin"
    for t in clang++ ld.lld llvm-ar llvm-ranlib llvm-profdata; do
      [ -x "$llvm/$t" ] || continue 2
    done
    return 0
  done
  llvm=""
  return 1
}
cmake_args=()
bolt=""
if [ "$compiler" = clang ]; then
  if ! find_llvm && [ "$(id -u)" -eq 0 ]; then
    bash scripts/deps.sh llvm || true
    find_llvm || true
  fi
  if [ -z "$llvm" ]; then
    echo "build-pgo: no clang with lld and llvm-profdata (Debian clang-19 lld-19 llvm-19): building with g++" >&2
    compiler=gcc
  else
    cmake_args=(-DCMAKE_CXX_COMPILER="$llvm/clang++" -DCMAKE_AR="$llvm/llvm-ar" -DCMAKE_RANLIB="$llvm/llvm-ranlib"
                -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld)
    if [ -x "$llvm/llvm-bolt" ]; then
      bolt="$llvm/llvm-bolt"
      cmake_args+=(-DOBRIX_RELOCS=ON)
    else
      echo "build-pgo: no llvm-bolt beside $llvm/clang++ (Debian bolt-${llvm//[!0-9]/}): the compiler's layout stays" >&2
    fi
  fi
fi
if [ "$compiler" = gcc ]; then
  cmake_args=(-DCMAKE_CXX_COMPILER=g++)
fi
# The compiler of a build folder is fixed at its first configuration.
rm -rf "$profiles" "$dir/CMakeCache.txt" "$dir/CMakeFiles"

echo "== Instrumented build in $dir ($compiler)" >&2
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DOBRIX_TESTS=OFF -DOBRIX_PGO=generate \
  -DOBRIX_NATIVE="${OBRIX_NATIVE:-OFF}" "${cmake_args[@]}" \
  -DOBRIX_PGO_DIR="$profiles" >/dev/null
cmake --build "$dir" --target obrix-bench obrix -j"$jobs" >/dev/null
echo "== Training run: obrix-bench $depth" >&2
"$dir/obrix-bench" "$depth" | tail -3 >&2
if [ "$compiler" = clang ]; then
  "$llvm/llvm-profdata" merge -o "$profiles/obrix.profdata" "$profiles"/*.profraw
fi
echo "== Final build" >&2
cmake -S . -B "$dir" -DOBRIX_PGO=use >/dev/null
cmake --build "$dir" --target obrix-bench obrix obrix-plus obrix-perft -j"$jobs" >/dev/null
if [ -n "$bolt" ]; then
  bash scripts/bolt-layout.sh "$bolt" "$dir" "$depth"
fi
echo "Built $dir/obrix and $dir/obrix-plus" >&2
