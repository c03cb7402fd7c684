#!/usr/bin/env bash
# Builds the Release engine and starts it, ready for UCI on standard input.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DOBRIX_TESTS=OFF >/dev/null
cmake --build build/release --target obrix -j"$(nproc)" >/dev/null
exec build/release/obrix
