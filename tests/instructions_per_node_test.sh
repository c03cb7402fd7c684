#!/usr/bin/env bash
# tools/instructions-per-node against a stand-in valgrind: a run valgrind
# cannot finish, or counts that are missing, must fail with a message and
# no figure; whole counts give the figure. The stand-in writes what
# callgrind writes (its totals, even for a program that died) and prints
# what the bench prints, as FAKE_RUN asks.
# Usage: tests/instructions_per_node_test.sh [source root]
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
tool="$root/tools/instructions-per-node"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/valgrind" <<'EOF'
#!/usr/bin/env bash
# valgrind --tool=callgrind --callgrind-out-file=FILE BENCH DEPTH
out="${2#--callgrind-out-file=}" depth="$4"
case "$FAKE_RUN" in
  sigill)
    printf 'summary: 5000\ntotals: 5000\n' >"$out"
    echo "==1== valgrind: Unrecognised instruction at address 0x4012a0." >&2
    exit 132 ;;
  no-totals) printf 'events: Ir\n' >"$out"; echo "Nodes searched: $((depth * 10))" ;;
  no-nodes) printf 'totals: %d\n' $((depth * 1000)) >"$out"; echo "Nodes/second: 7" ;;
  same-nodes) printf 'totals: %d\n' $((depth * 1000)) >"$out"; echo "Nodes searched: 10" ;;
  good) printf 'summary: %d\n' $((depth * 1000 + 500)) >"$out"; echo "Nodes searched: $((depth * 10))" ;;
esac
EOF
chmod +x "$work/valgrind"

failures=0
# case | exit status | a line the output must hold
while IFS='|' read -r run want text; do
  status=0
  printed="$(FAKE_RUN="$run" PATH="$work:$PATH" bash "$tool" /bin/true 2>&1)" || status=$?
  if [ "$status" != "$want" ] || ! grep -qF -- "$text" <<<"$printed"; then
    echo "FAIL $run: status $status (want $want), no line with '$text' in:" >&2
    sed 's/^/  | /' <<<"$printed" >&2
    failures=$((failures + 1))
  elif [ "$want" != 0 ] && grep -q 'per node:' <<<"$printed"; then
    echo "FAIL $run: a figure printed after a failure:" >&2
    sed 's/^/  | /' <<<"$printed" >&2
    failures=$((failures + 1))
  fi
done <<'EOF'
sigill|1|valgrind could not run '/bin/true 1' (exit status 132)
sigill|1|Unrecognised instruction
sigill|1|build/release/obrix-bench
no-totals|1|no figure: instructions '' and ''
no-nodes|1|nodes '' and '' are not all counts
same-nodes|1|no figure: depth 4 searched 10 nodes, depth 1 10
good|0|Instructions per node: 100.0
EOF
[ "$failures" -eq 0 ] || exit 1
echo "instructions-per-node: failures reported, figure computed"
