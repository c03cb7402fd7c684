#!/usr/bin/env bash
# Replays every fuzz target over its committed corpus, once per input, so
# that a crash found and fixed once stays fixed. Takes some four minutes
# after the build, most of them in the searches of the interpreter's and the
# move input's inputs; the obrix-plus front end's (fuzz_plus) adds about
# one more. Fails with a message naming the package when clang or
# its libFuzzer runtime is missing.
# Usage: tests/fuzz/replay.sh [build directory]   (default: build-fuzz)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dir="${1:-$here/../../build-fuzz}"
bash "$here/build.sh" "$dir"
status=0
for target in uci fen moves plus; do
  inputs=("$here/corpus/$target"/*)
  start=$SECONDS
  if "$dir/fuzz_$target" -timeout=60 -rss_limit_mb=4096 "${inputs[@]}" >"$dir/replay-$target.log" 2>&1; then
    echo "fuzz_$target: ${#inputs[@]} inputs replayed in $((SECONDS - start)) s"
  else
    echo "fuzz_$target: FAILED on its corpus; the report:" >&2
    grep -v '^Running: \|^Executed ' "$dir/replay-$target.log" | tail -40 >&2
    status=1
  fi
done
exit $status
