#!/usr/bin/env bash
# Builds everything and runs every test twice: in a normal (Release) build,
# then under AddressSanitizer and UndefinedBehaviorSanitizer; then the tests
# of obrix-plus's threads once more under ThreadSanitizer. Between the first
# two, the Debian package is built and run from a scratch root.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test
jobs="$(nproc)"

run_suite() {
  local dir="$1"; shift
  echo "== Building $dir" >&2
  cmake -S . -B "$dir" "$@" >/dev/null
  # Only a failing build speaks (warnings are errors here).
  if ! cmake --build "$dir" -j"$jobs" >"$dir/build.log" 2>&1; then
    cat "$dir/build.log" >&2
    exit 1
  fi
  echo "== Testing $dir" >&2
  ctest --test-dir "$dir" --output-on-failure -j"$jobs"
}

run_suite build/release -DCMAKE_BUILD_TYPE=Release -DOBRIX_TESTS=ON -DOBRIX_PGO= -DOBRIX_WERROR=ON
echo "== Testing the Debian package in build/package-test" >&2
bash tests/package_test.sh build/package-test
run_suite build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOBRIX_SANITIZE=ON -DOBRIX_WERROR=ON
run_suite build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOBRIX_TSAN=ON -DOBRIX_WERROR=ON
