#!/usr/bin/env bash
# Smoke match: four very fast games of an engine against itself. Fails on
# any illegal move, crash or exit, loss on time or unanswered search.
# Usage: tools/match/smoke.sh ENGINE [more match.js arguments]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"

if [ $# -lt 1 ]; then
  echo "usage: $0 ENGINE [match.js arguments]" >&2
  exit 2
fi
engine="$1"; shift
if [ ! -x "$engine" ]; then
  echo "smoke: engine not found or not executable: $engine" >&2
  exit 1
fi

bash "$here/setup.sh"

out="$here/results"
mkdir -p "$out"
name="smoke-$(date +%Y%m%d-%H%M%S)-$$"
cmd="$(printf '%q' "$engine")"
exec node "$here/match.js" \
  --engine1 "$cmd" --engine2 "$cmd" \
  --games 4 --concurrency 2 --tc 2+0.05 \
  --pgn "$out/$name.pgn" --log "$out/$name.log" \
  "$@"
