#!/usr/bin/env bash
# scripts/bolt-layout.sh against a stand-in llvm-bolt and stand-in engines:
# an engine is replaced only when llvm-bolt instrumented it, its run left a
# profile, and the laid-out binary still prints what the engine printed;
# otherwise it keeps its bytes, with one line on standard error. FAKE_BOLT
# picks the stand-in's fault.
# Usage: tests/bolt_layout_test.sh [source root]
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/llvm-bolt" <<'EOF'
#!/usr/bin/env bash
# llvm-bolt BIN -instrument -o OUT --instrumentation-file=F | llvm-bolt BIN -o OUT -data=F ...
bin="$1" out="" profile="" instrument=0
shift
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out="$2"; shift ;;
    -instrument) instrument=1 ;;
    --instrumentation-file=*) profile="${1#*=}" ;;
    -data=*) profile="${1#*=}" ;;
  esac
  shift
done
if [ "$instrument" = 1 ]; then
  [ "$FAKE_BOLT" = instrument-fails ] && { echo "BOLT-ERROR: cannot instrument" >&2; exit 1; }
  write=1
  [ "$FAKE_BOLT" = no-profile ] && write=0
  printf '#!/usr/bin/env bash\n"%s" "$@"\ns=$?\n[ %s = 1 ] && echo counts >"%s"\nexit $s\n' \
    "$bin" "$write" "$profile" >"$out"
else
  [ -s "$profile" ] || { echo "BOLT-ERROR: no profile" >&2; exit 1; }
  if [ "$FAKE_BOLT" = changes-output ]; then
    printf '#!/usr/bin/env bash\n# laid out\n"%s" "$@" | sed "s/: /: 1/; s/uciok/uci/"\n' "$bin" >"$out"
  else
    { cat "$bin"; echo "# laid out"; } >"$out"
  fi
fi
chmod +x "$out"
EOF
chmod +x "$work/llvm-bolt"

make_engines() {
  local dir="$1"
  mkdir -p "$dir"
  printf '#!/usr/bin/env bash\necho "Nodes searched: $((${1:-7} * 10))"\n' >"$dir/obrix-bench"
  printf '#!/usr/bin/env bash\n[ "$1" = bench ] && echo "Nodes searched: $(($2 * 10))"\n' >"$dir/obrix-plus"
  # Answers as obrix does: one bestmove a go, read in turn.
  cat >"$dir/obrix" <<'EOF'
#!/usr/bin/env bash
while read -r cmd rest; do
  case "$cmd" in
    uci) echo "id name stand-in"; echo uciok ;;
    isready) echo readyok ;;
    go) echo "bestmove e2e4" ;;
    quit) exit 0 ;;
  esac
done
EOF
  chmod +x "$dir"/obrix*
}

failures=0
# case | what becomes of the engines (laid out or kept) | lines on standard error that say so
while IFS='|' read -r fault want kept_lines; do
  dir="$work/$fault"
  make_engines "$dir"
  status=0
  printed="$(FAKE_BOLT="$fault" timeout 120 bash "$root/scripts/bolt-layout.sh" "$work/llvm-bolt" "$dir" 2 2>&1)" ||
    status=$?
  got=""
  for name in obrix-bench obrix-plus obrix; do
    if grep -q '^# laid out' "$dir/$name"; then got+=" laid-out"; else got+=" kept"; fi
    [ -e "$dir/$name.inst" ] || [ -e "$dir/$name.bolt" ] && got+="+leftover"
  done
  said="$(grep -c "keeps the compiler's layout" <<<"$printed" || true)"
  if [ "$status" != 0 ] || [ "${got# }" != "$want" ] || [ "$said" != "$kept_lines" ]; then
    echo "FAIL $fault: status $status, engines '${got# }' (want '$want'), $said lines on keeping (want $kept_lines):" >&2
    sed 's/^/  | /' <<<"$printed" >&2
    failures=$((failures + 1))
  fi
done <<'EOF'
good|laid-out laid-out laid-out|0
instrument-fails|kept kept kept|3
no-profile|kept kept kept|3
changes-output|kept kept kept|3
EOF
[ "$failures" -eq 0 ] || exit 1
echo "bolt-layout: laid out when it ran and matched, kept otherwise"
