#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are present. As root it
# installs what is missing; otherwise it names the missing packages and stops.
# Usage: scripts/deps.sh [test|package|llvm]   ("test" also asks for the test
# framework, "package" for what the Debian package is built with, "llvm"
# for the start command's clang, lld, llvm-profdata and llvm-bolt)
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_cmd cmake || need+=(cmake)
have_cmd g++ || need+=(g++)
have_cmd make || need+=(make)
if [ "${1:-}" = test ]; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  have_cmd node || need+=(nodejs)
  have_cmd npm || need+=(npm)
  # The web board's browser test (CHROMIUM may name another build).
  have_cmd chromium || [ -n "${CHROMIUM:-}" ] || need+=(chromium)
  # libFuzzer's runtime must match the installed clang's version.
  if have_cmd clang++; then
    [ -f "$(clang++ -print-resource-dir)/lib/linux/libclang_rt.fuzzer-x86_64.a" ] ||
      need+=("libclang-rt-$(clang++ -dumpversion | cut -d. -f1)-dev")
  else
    need+=(clang libclang-rt-14-dev)
  fi
  # The package's test reads its manual pages and runs lintian on it.
  have_cmd man || need+=(man-db)
  have_cmd lintian || need+=(lintian)
fi
if [ "${1:-}" = test ] || [ "${1:-}" = package ]; then
  [ "${1:-}" = test ] || have_cmd npm || need+=(npm)
  have_cmd dpkg-shlibdeps || need+=(dpkg-dev)
fi
if [ "${1:-}" = llvm ]; then
  for tool in clang++:clang-19 ld.lld:lld-19 llvm-profdata:llvm-19 llvm-bolt:bolt-19; do
    [ -x "/usr/lib/llvm-19/bin/${tool%%:*}" ] || need+=("${tool#*:}")
  done
fi

[ ${#need[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing missing packages: ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq "${need[@]}" >&2
else
  echo "Missing Debian packages: ${need[*]}" >&2
  echo "Install them with: sudo apt-get install ${need[*]}" >&2
  exit 1
fi
