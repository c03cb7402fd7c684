#!/usr/bin/env bash
# Lays out the linked engines by how they run: llvm-bolt instruments each,
# the instrumented copy searches (the bench at the training depth; obrix the
# bench's positions on a short clock), and llvm-bolt then orders the
# functions and blocks by that run, hot paths together and the cold parts
# apart. The search is unchanged: only where its code lies in memory moves.
# Each binary whose step fails keeps the compiler's layout, with one line
# on standard error.
# Usage: scripts/bolt-layout.sh LLVM-BOLT BUILD-DIR DEPTH (scripts/build-pgo.sh runs it)
set -euo pipefail
cd "$(dirname "$0")/.."
bolt="$1" dir="$2" depth="$3"
log="$dir/bolt.log"
: >"$log"

# obrix on the bench's positions, each answered before the next is set up
# (it reads no new position while it searches).
train_obrix() {
  local fen line pid
  coproc UCI { exec "$1" 2>/dev/null; }
  pid="$UCI_PID"
  echo uci >&"${UCI[1]}"
  while IFS= read -r fen; do
    printf 'position fen %s\ngo wtime 4000 btime 4000\n' "$fen" >&"${UCI[1]}"
    while IFS= read -r -t 60 line <&"${UCI[0]}"; do
      [[ "$line" == bestmove* ]] && break
    done
  done < <(grep -o '"[^"]*/[^"]*"' search/bench_positions.h | tr -d '"')
  echo quit >&"${UCI[1]}"
  wait "$pid"
}

# What each engine must still print after the move: the bench's count at a
# small depth, obrix's answers to the protocol's handshake.
check_bench() { "$1" 3 | grep '^Nodes searched'; }
check_plus() { "$1" bench 3 | grep '^Nodes searched'; }
check_obrix() { printf 'uci\nisready\nquit\n' | "$1"; }

# lay_out NAME CHECK TRAINING-COMMAND...: the training command runs with the
# instrumented copy in place of "@".
lay_out() {
  local name="$1" check="$2" bin="$dir/$1" fdata="$dir/$1.fdata" arg args=()
  shift 2
  for arg in "$@"; do args+=("${arg/#@/$bin.inst}"); done
  rm -f "$fdata"
  if "$bolt" "$bin" -instrument -o "$bin.inst" --instrumentation-file="$fdata" >>"$log" 2>&1 &&
     "${args[@]}" >>"$log" 2>&1 && [ -s "$fdata" ] &&
     "$bolt" "$bin" -o "$bin.bolt" -data="$fdata" -reorder-blocks=ext-tsp -reorder-functions=hfsort \
       -split-functions -split-all-cold -dyno-stats >>"$log" 2>&1 &&
     [ -n "$("$check" "$bin")" ] && [ "$("$check" "$bin.bolt")" = "$("$check" "$bin")" ]; then
    mv "$bin.bolt" "$bin"
  else
    echo "bolt-layout: $name keeps the compiler's layout (llvm-bolt's step failed: see $log)" >&2
  fi
  rm -f "$bin.inst" "$bin.bolt"
}

echo "== Post-link layout (llvm-bolt)" >&2
lay_out obrix-bench check_bench @ "$depth"
lay_out obrix-plus check_plus @ bench "$depth"
lay_out obrix check_obrix train_obrix @
