#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer: fuzz_uci (the classic interpreter), fuzz_fen
# (FEN setup, generation, make/unmake), fuzz_moves (move input) and
# fuzz_plus (the obrix-plus front end, with its search thread).
# Usage: tests/fuzz/build.sh [build directory]   (default: build-fuzz)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
dir="${1:-$root/build-fuzz}"
# libFuzzer's runtime must be the one of the clang that builds the targets.
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang++ is missing: install the Debian package clang (scripts/deps.sh test does, as root)." >&2
  exit 1
fi
runtime="$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a"
if [ ! -f "$runtime" ]; then
  major="$(clang++ -dumpversion | cut -d. -f1)"
  echo "fuzz: libFuzzer's runtime $runtime is missing: install libclang-rt-$major-dev (scripts/deps.sh test does, as root)." >&2
  exit 1
fi
cmake -S "$root/tests/fuzz" -B "$dir" -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$dir" -j"$(nproc)" >/dev/null
